// The device's result codes, their texts, and the one place where GStreamer's errors become
// result codes. Three of the texts are compared by the program and must stay word for word.
#pragma once

#include <QString>
#include <QtGlobal>

typedef struct _GstElement GstElement;
typedef struct _GstMessage GstMessage;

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
    // The text for a code; "Unknown error code" for a code that has none.
    static QString text(int code);

    // Maps the first error of a command. domain and code are the GError's; missingPlugin says
    // a missing-plugin message came before it; fromAudioSink says the audio output raised it.
    static MciCode fromBusError(quint32 domain, int code, bool missingPlugin, bool fromAudioSink);
    // The same for an ERROR message of the bus: the audio output raised it when it came from
    // audioSink or an element inside it.
    static MciCode fromMessage(GstMessage* error, GstElement* audioSink, bool missingPlugin);
    // Code 259's text naming what is missing (a decoder, a codec and its number).
    static QString missingDecoderText(const QString& what);
};
