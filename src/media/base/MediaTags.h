// What a file's tags say about it, as plain Qt values for whoever shows the file: its title,
// its artists, its album and the embedded picture (a cover) as the file holds it, encoded.
// An empty field: the file does not say.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

struct MediaTags {
    // A picture larger than this is no cover anyone needs; it is not even copied.
    static constexpr qsizetype kLargestPicture = qsizetype{16} * 1024 * 1024;

    QString title;
    QStringList artists;
    QString album;
    QByteArray picture; // PNG, JPEG ... as stored; nobody has checked that it decodes
};
