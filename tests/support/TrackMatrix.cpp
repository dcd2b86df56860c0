#include "TrackMatrix.h"

#include <QByteArray>
#include <QFile>
#include <QtEndian>

namespace movies {

namespace {

// The header's fields before its matrix, after the atom's size and type: version and flags,
// times, track id, reserved, duration (32-bit in version 0, 64-bit in version 1), then reserved,
// layer, alternate group, volume and reserved again.
constexpr qsizetype kMatrixAtV0 = 4 + 20 + 16;
constexpr qsizetype kMatrixAtV1 = 4 + 32 + 16;
constexpr qsizetype kMatrixBytes = 36;
constexpr qsizetype kSizeBytes = 8; // the picture's width and height, after the matrix

void putFixed(QByteArray& bytes, qsizetype at, qint32 value)
{
    qToBigEndian(value, bytes.data() + at);
}

// One track header: true when it belongs to a picture track and now carries the matrix.
bool rewriteHeader(QByteArray& bytes, qsizetype body, qsizetype end, Matrix m)
{
    const qsizetype matrix = body + (bytes.at(body) == 1 ? kMatrixAtV1 : kMatrixAtV0);
    if (matrix + kMatrixBytes + kSizeBytes > end)
        return false;
    if (qFromBigEndian<quint32>(bytes.constData() + matrix + kMatrixBytes) == 0)
        return false; // a sound track: no picture size
    const qint32 values[9] = {
        m.a * 0x10000, m.b * 0x10000, 0, m.c * 0x10000, m.d * 0x10000, 0, 0, 0, 0x40000000};
    for (int i = 0; i < 9; ++i)
        putFixed(bytes, matrix + 4 * i, values[i]);
    return true;
}

// Walks the atoms in [begin, end), going into the movie and its tracks; counts the headers
// rewritten.
int walk(QByteArray& bytes, qsizetype begin, qsizetype end, Matrix m)
{
    int rewritten = 0;
    for (qsizetype at = begin; at + 8 <= end;) {
        qint64 size = qFromBigEndian<quint32>(bytes.constData() + at);
        qsizetype header = 8;
        if (size == 1 && at + 16 <= end) {
            size = qFromBigEndian<qint64>(bytes.constData() + at + 8);
            header = 16;
        } else if (size == 0) {
            size = end - at;
        }
        if (size < header || at + size > end)
            break;
        const QByteArray type = bytes.mid(at + 4, 4);
        if (type == "moov" || type == "trak")
            rewritten += walk(bytes, at + header, at + size, m);
        else if (type == "tkhd")
            rewritten += rewriteHeader(bytes, at + header, at + size, m) ? 1 : 0;
        at += size;
    }
    return rewritten;
}

} // namespace

bool setPictureMatrix(const QString& path, Matrix matrix)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    if (walk(bytes, 0, bytes.size(), matrix) == 0)
        return false;
    return file.seek(0) && file.write(bytes) == bytes.size();
}

} // namespace movies
