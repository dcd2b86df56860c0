#include "media/base/MciResults.h"

#include <array>

namespace {

struct Row {
    Failure failure;
    MciCode code;
    const char* text;
};

// A code's own text is that of its first row; a later row with the same code is another
// failure with words of its own, or (no text) with the code's own words.
constexpr std::array kTable{
    Row{Failure::None, MciCode::Ok, "The specified command was carried out."},
    Row{Failure::NoAudioOutput, MciCode::InitFailed, "A problem occurred in initializing MCI."},
    Row{Failure::CannotBuild, MciCode::InitFailed, nullptr},
    Row{Failure::UnknownFormat, MciCode::UnknownFormat,
        "The file is not in a format that this player can play."},
    Row{Failure::MissingDecoder, MciCode::MissingDecoder,
        "A decoder needed to play this file is not installed."},
    Row{Failure::NoSoundfont, MciCode::MissingDecoder,
        "No General MIDI soundfont could be loaded, so MIDI music cannot be played: a .sf2 "
        "file in /usr/share/sounds/sf2 is needed."},
    Row{Failure::AccessDenied, MciCode::AccessDenied,
        "The file cannot be opened: access to it is denied."},
    Row{Failure::Folder, MciCode::IsFolder, "The specified name is a folder, not a media file."},
    Row{Failure::Empty, MciCode::EmptyFile, "The file is empty: there is nothing to play."},
    Row{Failure::NotRegularFile, MciCode::NotRegularFile,
        "The specified name is not an ordinary file."},
    Row{Failure::TimedOut, MciCode::OpenTimedOut,
        "The file took too long to open, so it was given up."},
    Row{Failure::Damaged, MciCode::Damaged, "The file is damaged and cannot be played."},
    Row{Failure::ReadFailed, MciCode::ReadFailed, "The file could not be read."},
    Row{Failure::DeviceFailed, MciCode::DeviceFailed,
        "The media device failed to carry out the command."},
    Row{Failure::Unsupported, MciCode::Unsupported, "The device does not support this command."},
    Row{Failure::Missing, MciCode::FileNotFound,
        "Cannot find the specified file.  Make sure the path and filename are correct."},
};

const Row* firstRowOf(int code)
{
    for (const Row& row : kTable) {
        if (static_cast<int>(row.code) == code)
            return &row;
    }
    return nullptr;
}

} // namespace

// The progress display asks the device three times a tick, each a command with its result:
// a result in the code's own words makes no text until someone reads it.
MciResult MciResults::of(Failure failure, const QString& detail)
{
    for (const Row& row : kTable) {
        if (row.failure != failure)
            continue;
        if (failure == Failure::MissingDecoder && !detail.isEmpty()) {
            // "... is not installed: MPEG-4 AAC decoder."
            const QString text = QString::fromLatin1(row.text).chopped(1);
            return {row.code, text + QStringLiteral(": ") + detail + QLatin1Char('.')};
        }
        const bool ownWords = row.text && firstRowOf(int(row.code)) != &row;
        return {row.code, ownWords ? QString::fromLatin1(row.text) : QString()};
    }
    return {MciCode::DeviceFailed, {}}; // unreachable: every failure has its row
}

QString MciResults::text(const MciResult& result)
{
    return result.text.isEmpty() ? text(int(result.code)) : result.text;
}

QString MciResults::text(int code)
{
    const Row* row = firstRowOf(code);
    return row ? QString::fromLatin1(row->text) : QStringLiteral("Unknown error code");
}
