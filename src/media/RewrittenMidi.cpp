/*
 * Writes the one-tempo form of a MIDI song to a temporary file, or returns null when the song
 * needs no rewriting or the file cannot be written.
 */
#include "RewrittenMidi.h"

#include "MidiRetime.h"

#include <QDir>
#include <QTemporaryFile>

std::shared_ptr<QTemporaryFile> RewrittenMidi::write(const QByteArray& song)
{
    const std::optional<std::vector<std::uint8_t>> rewritten =
        midi::retime(reinterpret_cast<const std::uint8_t*>(song.constData()),
                     std::size_t(song.size()));
    if (!rewritten)
        return nullptr;
    auto copy = std::make_shared<QTemporaryFile>(
        QDir::temp().filePath(QStringLiteral("gorble-player-XXXXXX.mid")));
    const auto size = qint64(rewritten->size());
    // Flushed so that a reader opening the file by name finds all of it. The file goes with its
    // last owner.
    if (!copy->open() ||
        copy->write(reinterpret_cast<const char*>(rewritten->data()), size) != size ||
        !copy->flush())
        return nullptr;
    return copy;
}
