// The folder where the pictures of opened files wait for the desktop's media controls, which
// take a cover only as a file: $XDG_CACHE_HOME/gorble-player/. Each picture is written once,
// named by a hash of its bytes (never by the file it came from, whose name may say more than
// its owner wants a cache to keep), and the folder is kept under a total size.
#pragma once

#include <QByteArray>
#include <QString>

class CoverArtCache {
public:
    // The whole folder, pictures that are still shown included, stays below this.
    static constexpr qint64 kFolderLimit = qint64{64} * 1024 * 1024;

    explicit CoverArtCache(QString folder = defaultFolder());

    // The user's cache location for generic data, with gorble-player/ under it.
    static QString defaultFolder();
    QString folder() const { return m_folder; }

    // The path of the file that holds picture: written now unless it is there already. Empty
    // for a picture that does not decode or is larger than MediaTags::kLargestPicture, and
    // when the folder cannot be written.
    QString store(const QByteArray& picture);

private:
    // Removes the pictures used longest ago, all but keep, until the folder is within its
    // limit.
    void trim(const QString& keep) const;

    QString m_folder;
};
