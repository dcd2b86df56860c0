// Builds the pipeline for a file: playbin for everything GStreamer recognises by content, and
// hand-made chains for .RAW files, which carry no header that playbin could recognise, and for
// the WAVE files that GStreamer's own parser cannot play (WavChain). A MIDI file whose tempo
// changes goes to playbin rewritten (MidiRetime).
#pragma once

#include "GstRef.h"
#include "MciOptions.h"

#include <QString>

#include <memory>

class QTemporaryFile;

class PipelineBuilder {
public:
    struct Built {
        media::GstRef<GstElement> pipeline;
        media::GstRef<GstElement> audioSink;
        bool raw = false; // a hand-made chain, sound only
        // No sound output could be opened; the sound goes to a silent sink, and a file that
        // has sound must fail to open.
        bool noAudioOutput = false;
        // The video sink draws into a window that must be handed to it before it prerolls.
        bool wantsWindow = false;
        // Pictures go to a fakesink for now: a file that turns out to have them is built
        // again with the platform's video sink.
        bool picturesHeldBack = false;
        // A rewritten copy of the file that the pipeline reads instead (MidiRetime); it goes
        // with the session.
        std::shared_ptr<QTemporaryFile> copy;
    };

    // Headerless PCM: 44.1 kHz, 16-bit signed little-endian, stereo.
    static constexpr int kRawBytesPerSecond = 44100 * 2 * 2;

    static bool isRawFile(const QString& path);
    // The length that the file alone gives: .RAW files and WAVE headers; -1 for others.
    static qint64 knownLengthMs(const QString& path);
    // An empty pipeline when an element could not be made (a plugin package is missing).
    // Without `pictures` no video output is opened: playbin opens its video sink to ask what
    // it takes even for a file without pictures, and an X sink costs a connection to the X
    // server, tens of milliseconds, at every open.
    static Built build(const QString& path, const MciOptions& options, bool pictures);
    // True when the automatic audio sink (which a test may name) found no sound output and
    // plugged a silent one.
    static bool audioOutputMissing(GstElement* audioSink);

private:
    static media::GstRef<GstElement> parseSink(const QString& description);
    static void chooseAudioSink(Built& built, const MciOptions& options);
    static media::GstRef<GstElement> chooseVideoSink(Built& built, const MciOptions& options,
                                                      bool pictures);
    static media::GstRef<GstElement> buildPlaybin(const QString& path, Built& built,
                                                   GstElement* videoSink);
    static media::GstRef<GstElement> buildRaw(const QString& path, GstElement* audioSink);
    // A MIDI file whose tempo changes, rewritten to one tempo in a private temporary file;
    // nothing for any other file.
    static std::shared_ptr<QTemporaryFile> retimedMidi(const QString& path);
};
