// An MP3 with an ID3v2.4 tag in front: two artists in one frame and an embedded picture of
// `pictureBytes` (a PNG's head, then noise: nothing here decodes it), larger than one
// datagram, so that it crosses the decoder's channel in parts.
#pragma once

#include "MediaFixtures.h"

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QString>

namespace covermp3 {

inline QByteArray syncsafe(quint32 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 3; i >= 0; --i, value >>= 7)
        bytes[i] = char(value & 0x7f);
    return bytes;
}

inline QByteArray frame(const char* id, const QByteArray& body)
{
    return QByteArray(id) + syncsafe(quint32(body.size())) + QByteArray(2, '\0') + body;
}

// A PNG's signature and header chunk, so that the tag reader takes it for one, then noise.
inline QByteArray picture(int bytes)
{
    QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x10\0\0\0\x10\x08\x02\0\0\0\0\0\0\0", 33);
    QRandomGenerator generator(35);
    while (png.size() < bytes)
        png.append(char(generator.bounded(256)));
    return png;
}

// Writes the MP3 to path; false where no MP3 can be encoded here.
inline bool write(const QString& path, const QByteArray& cover)
{
    if (!fixtures::makeMp3(path + ".plain", 1000))
        return false;
    QFile plain(path + ".plain");
    if (!plain.open(QIODevice::ReadOnly))
        return false;
    const QByteArray frames = frame("TIT2", QByteArray("\x03") + "Gorble") +
                              frame("TPE1", QByteArray("\x03") + QByteArray("Bazzo\0Gorble", 12)) +
                              frame("APIC", QByteArray("\x00", 1) + QByteArray("image/png\0", 10) +
                                                QByteArray("\x03\x00", 2) + cover);
    const QByteArray tag = QByteArray("ID3\x04\x00\x00", 6) + syncsafe(quint32(frames.size())) +
                           frames;
    return fixtures::writeBytes(path, tag + plain.readAll());
}

} // namespace covermp3
