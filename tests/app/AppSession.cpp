#include "AppSession.h"

#include "about/TForm6.h"
#include "app/Project1.h"
#include "app/TForm3.h"
#include "errors/TForm5.h"
#include "errors/TForm7.h"
#include "main_window/TForm1.h"
#include "main_window/TForm2.h"
#include "main_window/TForm4.h"
#include "main_window/Unit1.h"
#include "media/MciTestSeam.h"
#include "toolkit/TApplication.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cmath>
#include <numbers>

namespace apptest {

namespace {

constexpr int kRate = 8000;

void append32(QByteArray& bytes, quint32 value)
{
    char raw[4];
    qToLittleEndian(value, raw);
    bytes.append(raw, 4);
}

void append16(QByteArray& bytes, quint16 value)
{
    char raw[2];
    qToLittleEndian(value, raw);
    bytes.append(raw, 2);
}

QByteArray tone(int milliseconds)
{
    const int frames = kRate * milliseconds / 1000;
    QByteArray samples;
    for (int i = 0; i < frames; ++i)
        append16(samples, quint16(qint16(4000 * std::sin(2 * std::numbers::pi * 440 * i / kRate))));
    return samples;
}

} // namespace

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool writeWav(const QString& path, int milliseconds)
{
    const QByteArray samples = tone(milliseconds);
    QByteArray bytes("RIFF");
    append32(bytes, quint32(36 + samples.size()));
    bytes.append("WAVEfmt ");
    append32(bytes, 16);
    append16(bytes, 1); // PCM
    append16(bytes, 1); // mono
    append32(bytes, kRate);
    append32(bytes, kRate * 2);
    append16(bytes, 2);
    append16(bytes, 16);
    bytes.append("data");
    append32(bytes, quint32(samples.size()));
    return writeBytes(path, bytes + samples);
}

AppSession::AppSession()
{
    resetUnit1();
    MciTestSeam::reset();
    MciTestSeam::useAudioSink(QStringLiteral("fakesink sync=true"));
    MciTestSeam::useVideoSink(QStringLiteral("fakesink sync=true"));
    registerprogramclasses();
    m_app = std::make_unique<TApplication>();
    Application->setTitle(kTitle);
    createforms();
    // The run loop's first act: the main window shows at its layout size.
    Application->MainForm()->Show();
}

AppSession::~AppSession()
{
    m_app.reset(); // the windows go with the application
    Form1 = nullptr;
    Form2 = nullptr;
    Form3 = nullptr;
    Form4 = nullptr;
    Form5 = nullptr;
    Form6 = nullptr;
    Form7 = nullptr;
    resetUnit1();
    MciTestSeam::reset();
}

void AppSession::startup()
{
    Form1->Timer2Timer(nullptr);
}

QString AppSession::path(const QString& name) const
{
    const QString full = m_dir.filePath(name);
    // Only the parent folder is made; the file itself may stay absent.
    QDir().mkpath(QFileInfo(full).absolutePath());
    return full;
}

QString AppSession::wav(const QString& name, int milliseconds) const
{
    const QString full = path(name);
    return writeWav(full, milliseconds) ? full : QString();
}

QString AppSession::garbage(const QString& name) const
{
    const QString full = path(name);
    QByteArray noise;
    for (int i = 0; i < 4096; ++i)
        noise.append(char((i * 7919 + 13) % 251));
    return writeBytes(full, noise) ? full : QString();
}

} // namespace apptest
