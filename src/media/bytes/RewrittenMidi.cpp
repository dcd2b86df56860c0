/*
 * Feeds the song to midi::retime, whose output goes through a callback into a temporary file that
 * the returned pointer owns.
 */
#include "media/bytes/RewrittenMidi.h"

#include "media/bytes/MidiRetime.h"

#include <QDir>
#include <QTemporaryFile>

std::shared_ptr<QTemporaryFile> RewrittenMidi::write(const QByteArray& song, qint64& lengthMs)
{
    std::shared_ptr<QTemporaryFile> copy;
    const auto writer = [&copy](const std::uint8_t* data, std::size_t size) {
        if (!copy) { // made only for a song that needs rewriting
            copy = std::make_shared<QTemporaryFile>(
                QDir::temp().filePath(QStringLiteral("gorble-player-XXXXXX.mid")));
            if (!copy->open())
                return false;
        }
        return copy->write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size);
    };
    const midi::RetimeResult result = midi::retime(
        reinterpret_cast<const std::uint8_t*>(song.constData()), std::size_t(song.size()), writer);
    // Set before the outcome is tested, so the caller gets the length even when no copy is
    // returned.
    lengthMs = result.lengthMs;
    // The flush must come before the file is handed out: another process reading it would not see
    // bytes still in this one's buffer.
    if (result.outcome != midi::Outcome::Rewritten || !copy || !copy->flush())
        return nullptr; // the song plays as it is
    return copy;
}
