// Carries out a file's plan (MediaPlan): every file is parsed and decoded in a decoder process
// (a rewritten MIDI song from its copy; the probe's own chain of headerless samples or coded
// blocks built there too), whose samples come back through an appsrc (DecoderFeed) to the sound
// output, and a movie's pictures, upright, through a second appsrc to the pictures' sink. No
// demuxer, parser or decoder runs on a file's bytes in this process. One helper links the
// chains.
#pragma once

#include "media/base/MciOptions.h"
#include "media/bytes/MediaPlan.h"
#include "media/decoder/DecoderWire.h"
#include "media/gst/GstRef.h"

#include <QDeadlineTimer>
#include <QString>

#include <initializer_list>
#include <memory>
#include <optional>

class QTemporaryFile;
struct DecoderStreams;

class PipelineBuilder {
public:
    struct Built {
        media::GstRef<GstElement> pipeline;
        media::GstRef<GstElement> audioSink;
        bool ownChain = false; // one of our own chains, sound only
        // No sound output could be opened; the sound goes to a silent sink, and a file that
        // has sound must fail to open.
        bool noAudioOutput = false;
        // The video sink draws into a window that must be handed to it before it prerolls.
        bool wantsWindow = false;
        // The pictures are not wanted yet (the decoder drops them and counts them): a file that
        // turns out to have them is built again with the platform's video sink.
        bool videoHeldBack = false;
        // The appsrc that the decoder's pictures come out of; none without them.
        media::GstRef<GstElement> videoSource;
        // A rewritten copy of the file that the pipeline reads instead (MidiRetime); it goes
        // with the session.
        std::shared_ptr<QTemporaryFile> copy;
        // The streams a decoder process found, as it tells them; none when the pipeline
        // parses the file itself.
        std::shared_ptr<DecoderStreams> streams;
    };

    // Whether the file is parsed and decoded in a decoder process rather than in this one:
    // every file, movies included.
    static bool decodesApart(const MediaPlan& plan, bool video);
    // Starts the decoder that the next open takes, on the thread that lives as long as the
    // decoders do (the UI thread), as every start must be.
    static void prepareDecoder();

    // An empty pipeline when an element could not be made (a plugin package is missing).
    // Without `video` no video output is opened (an X sink costs a connection to the X server,
    // tens of milliseconds, at every open): the decoder drops the pictures and counts them.
    // The sound output is opened within part of what is left until `deadline` (PlatformSinks).
    static Built build(const QString& path, const MediaPlan& plan, const MciOptions& options,
                       bool video, QDeadlineTimer deadline);
    // True when the automatic audio sink (which a test may name) found no sound output and
    // plugged a silent one.
    static bool audioOutputMissing(GstElement* audioSink);

private:
    static media::GstRef<GstElement> parseSink(const QString& description);
    static void chooseAudioSink(Built& built, const MciOptions& options, QDeadlineTimer deadline);
    static media::GstRef<GstElement> chooseVideoSink(Built& built, const MciOptions& options);
    static std::optional<decoderwire::OwnChain> ownChainOf(const MediaPlan& plan);
    static media::GstRef<GstElement> buildFromDecoder(const QString& path, const MediaPlan& plan,
                                                      const MciOptions& options, Built& built,
                                                      bool video, QDeadlineTimer deadline);
    // Puts the elements into a new pipeline and links them in their order: source, parser or
    // decoder, conversion, the sink. Empty when an element is missing or a link fails.
    static media::GstRef<GstElement> linkChain(std::initializer_list<GstElement*> elements);
};
