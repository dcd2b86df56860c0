// A PulseAudio of the test's own, with a silent output (a null sink), that the test can stop
// and start again: the server reads XDG_RUNTIME_DIR, which the test sets, and its socket is
// `socket` there.
#pragma once

#include <QString>

#include <utility>

class PrivateSoundServer {
public:
    explicit PrivateSoundServer(QString socket) : m_socket(std::move(socket)) {}
    ~PrivateSoundServer() { stop(); }
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    static bool available();
    // True once the server runs and its socket is there.
    bool start();
    // Quietly (the server may be gone already); returns once its socket is gone.
    void stop();

private:
    QString m_socket;
};
