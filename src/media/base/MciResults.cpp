#include "media/device/MciErrors.h"

#include <array>

namespace {

struct CodeText {
    MciCode code;
    const char* text;
};

constexpr std::array kTexts{
    CodeText{MciCode::Ok, "The specified command was carried out."},
    CodeText{MciCode::InitFailed, "A problem occurred in initializing MCI."},
    CodeText{MciCode::UnknownFormat, "The file is not in a format that this player can play."},
    CodeText{MciCode::MissingDecoder, "A decoder needed to play this file is not installed."},
    CodeText{MciCode::AccessDenied, "The file cannot be opened: access to it is denied."},
    CodeText{MciCode::IsFolder, "The specified name is a folder, not a media file."},
    CodeText{MciCode::EmptyFile, "The file is empty: there is nothing to play."},
    CodeText{MciCode::NotRegularFile, "The specified name is not an ordinary file."},
    CodeText{MciCode::OpenTimedOut, "The file took too long to open, so it was given up."},
    CodeText{MciCode::Damaged, "The file is damaged and cannot be played."},
    CodeText{MciCode::ReadFailed, "The file could not be read."},
    CodeText{MciCode::DeviceFailed, "The media device failed to carry out the command."},
    CodeText{MciCode::Unsupported, "The device does not support this command."},
    CodeText{MciCode::FileNotFound,
             "Cannot find the specified file.  Make sure the path and filename are correct."},
};

} // namespace

QString MciErrors::text(int code)
{
    for (const CodeText& entry : kTexts) {
        if (static_cast<int>(entry.code) == code)
            return QString::fromLatin1(entry.text);
    }
    return QStringLiteral("Unknown error code");
}

QString MciErrors::missingDecoderText(const QString& what)
{
    return text(int(MciCode::MissingDecoder)).chopped(1) + QStringLiteral(": ") + what +
           QLatin1Char('.');
}

MciErrors::Result MciErrors::fromProbe(MediaProbe::Outcome outcome, const QString& codec)
{
    using Outcome = MediaProbe::Outcome;
    switch (outcome) {
    case Outcome::Planned: return {MciCode::Ok, {}};
    case Outcome::Missing: return {MciCode::FileNotFound, {}};
    case Outcome::Folder: return {MciCode::IsFolder, {}};
    case Outcome::NotRegularFile: return {MciCode::NotRegularFile, {}};
    case Outcome::AccessDenied: return {MciCode::AccessDenied, {}};
    case Outcome::ReadFailed: return {MciCode::ReadFailed, {}};
    case Outcome::Empty: return {MciCode::EmptyFile, {}};
    case Outcome::MissingDecoder: return {MciCode::MissingDecoder, missingDecoderText(codec)};
    }
    return {MciCode::DeviceFailed, {}}; // unreachable: every outcome has its case
}
