// The device's result codes and their texts, in one table, and the one way into them: a room
// that finds something wrong names what it found (a Failure), and MciResults::of gives the
// code and the text the bar reports for it. No other file knows a code's number or its text.
// Three of the texts are compared by the program and must stay word for word.
#pragma once

#include <QString>

enum class MciCode : int {
    Ok = 0,
    InitFailed = 257,
    UnknownFormat = 258,
    MissingDecoder = 259,
    AccessDenied = 260,
    IsFolder = 261,
    EmptyFile = 262,
    NotRegularFile = 263,
    OpenTimedOut = 264,
    Damaged = 265,
    ReadFailed = 266,
    DeviceFailed = 267,
    Unsupported = 268,
    FileNotFound = 275,
};

// What went wrong, in the words of whoever found it: the probe (the file by its name and its
// first read), the pipeline's bus, or the device's own waits.
enum class Failure {
    None,
    Missing,        // no such file (or no name at all)
    Folder,         // the name is a folder
    NotRegularFile, // a FIFO, a device or a socket: opening it could block
    AccessDenied,   // the file may not be read
    ReadFailed,     // opening or reading the file failed otherwise
    Empty,          // nothing to play
    UnknownFormat,  // nothing recognises the file's data
    MissingDecoder, // no installed decoder takes the file's data (the detail names it)
    NoSoundfont,    // the MIDI synthesiser is there but has no soundfont to play with
    Damaged,        // the file's data is broken
    NoAudioOutput,  // no sound output could be set up for a file that has sound
    CannotBuild,    // an element of the pipeline could not be made (a plug-in is missing)
    TimedOut,       // the file took longer to open than its bound
    DeviceFailed,   // the pipeline could not carry out the command
    Unsupported,    // the command makes no sense for the open file
};

struct MciResult {
    MciCode code = MciCode::Ok;
    QString text; // empty: the code's own text (MciResults::text), made only when asked for
};

class MciResults {
public:
    // The code and text for a failure; detail names what a missing decoder would be.
    static MciResult of(Failure failure, const QString& detail = {});
    // A code's own text; "Unknown error code" for a code that has none.
    static QString text(int code);
    // The words of a result: its own, or its code's.
    static QString text(const MciResult& result);
};
