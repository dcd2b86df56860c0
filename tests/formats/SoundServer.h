// A PulseAudio sound server of the test's own, with one null sink, as a desktop's would be: the
// player's own sink choice (pulsesink) plays into it, and what the sink plays is recorded from
// its monitor with parec, so a test hears what reached the real sound server. Where pulseaudio
// or parec is not installed, or the server does not come up, available() is false and why()
// says so.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class SoundServer {
public:
    static constexpr int kRate = 8000; // recorded as 16-bit little-endian mono at this rate

    SoundServer();
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    bool available() const { return m_why.isEmpty(); }
    QString why() const { return m_why; }

    // Records the sink's monitor until stopRecording(); true once the first bytes arrived.
    bool startRecording();
    QByteArray stopRecording();

private:
    bool start();
    bool answers() const;

    QTemporaryDir m_dir;
    QProcess m_server;
    QProcess m_recorder;
    QString m_why;
};

// Milliseconds of `samples` (16-bit little-endian mono at SoundServer::kRate) in 10 ms windows
// whose loudness is above `level` (0..1).
int loudMs(const QByteArray& samples, double level);
