// Files with tags, as people have them: written by Debian's ffmpeg at run time, each holding
// a three-second tone, the title, artist and album below and, where the container can hold
// one, the cover picture drawn here.
#pragma once

#include <QByteArray>
#include <QString>

namespace desktoptest {

inline const QString kTagTitle = QStringLiteral("Gorble's Tune");
inline const QString kTagArtist = QStringLiteral("The Gorble Band");
inline const QString kTagAlbum = QStringLiteral("Songs of Bazzo");

enum class Tagged {
    Id3v2Mp3,         // ID3v2.3 text frames and an APIC frame
    CovrM4a,          // MP4 (M4A) metadata with a covr atom
    QuickTimeMov,     // QuickTime user data (ffmpeg writes no covr into a MOV)
    AsfWma,           // ASF content description (ffmpeg writes no picture into ASF)
    BrokenPictureMp3, // as Id3v2Mp3, with the picture's bytes after its header spoilt
};

// A 48 x 48 PNG drawn here: the cover every tagged file carries.
QByteArray coverPicture();
// Writes the file; an empty string, or what went wrong.
QString writeTagged(Tagged kind, const QString& path);

} // namespace desktoptest
