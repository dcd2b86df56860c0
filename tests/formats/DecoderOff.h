// Takes a decoder out of GStreamer's automatic choice in this process for as long as it lives,
// as if its package were not installed, and puts it back afterwards.
#pragma once

#include <QByteArray>

class DecoderOff {
public:
    explicit DecoderOff(const char* factory);
    ~DecoderOff();
    DecoderOff(const DecoderOff&) = delete;
    DecoderOff& operator=(const DecoderOff&) = delete;

    // False when there is no such decoder to take away.
    bool active() const { return m_found; }

private:
    QByteArray m_factory;
    unsigned m_rank = 0;
    bool m_found = false;
};
