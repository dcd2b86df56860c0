// Builds the pipeline for a file: playbin for everything GStreamer recognises by content, and
// hand-made chains for .RAW files, which carry no header that playbin could recognise, and for
// the WAVE files that GStreamer's own parser cannot play (WavChain).
#pragma once

#include "GstRef.h"

#include <QString>

class PipelineBuilder {
public:
    struct Built {
        media::GstRef<GstElement> pipeline;
        media::GstRef<GstElement> audioSink;
        bool raw = false; // a hand-made chain, sound only
    };

    // Headerless PCM: 44.1 kHz, 16-bit signed little-endian, stereo.
    static constexpr int kRawBytesPerSecond = 44100 * 2 * 2;

    static bool isRawFile(const QString& path);
    // The length that the file alone gives: .RAW files and WAVE headers; -1 for others.
    static qint64 knownLengthMs(const QString& path);
    // An empty pipeline when an element could not be made (a plugin package is missing).
    static Built build(const QString& path);
    // True when the automatic audio sink found no sound output and plugged a silent one.
    static bool audioOutputMissing(GstElement* audioSink);

private:
    // Empty: the automatic video sink.
    static QString videoSinkDescription();
    static media::GstRef<GstElement> makeSink(const QString& description, const char* fallback);
    static media::GstRef<GstElement> buildPlaybin(const QString& path, GstElement* audioSink);
    static media::GstRef<GstElement> buildRaw(const QString& path, GstElement* audioSink);
};
