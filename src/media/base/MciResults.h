// The device's result codes and their texts, and the one place where the probe's outcome
// becomes a result code (GStreamer's errors become codes in GstErrors). Three of the texts are
// compared by the program and must stay word for word.
#pragma once

#include "media/bytes/MediaProbe.h"

#include <QString>
#include <QtGlobal>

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

class MciErrors {
public:
    struct Result {
        MciCode code = MciCode::Ok;
        QString text; // empty: the code's own text
    };

    // The text for a code; "Unknown error code" for a code that has none.
    static QString text(int code);

    // Code 259's text naming what is missing (a decoder, a codec and its number).
    static QString missingDecoderText(const QString& what);
    // The code and text of a probe's outcome; codec names what a missing decoder would take.
    static Result fromProbe(MediaProbe::Outcome outcome, const QString& codec);
};
