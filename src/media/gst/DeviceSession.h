// One opened file: its pipeline, the audio sink that the pipeline plays into, the bus hooks and
// what the file's tags said. The device asks it in its own words (play, pause, where, how
// long) and hears from it in its own words (SessionEvent); no GStreamer type reaches the
// device. A session is shared with the bounded steps that act on it (BoundedStep); how it
// ends, on which thread and when, is SessionEnd's: the session drops its bus hooks first, so
// that no callback can reach a device that has moved on to another file, then hands its
// pipeline to SessionEnd with its bound (endWithin).
#pragma once

#include "media/base/MciResults.h"
#include "media/base/MediaTags.h"
#include "media/gst/BusReader.h"
#include "media/gst/GstRef.h"
#include "media/gst/PipelineBuilder.h"

#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

// What the bus of a playing session says, as the device takes it.
struct SessionEvent {
    enum class Kind {
        Ended,         // the end of the stream
        Failed,        // an error; failure names its cause
        ReadFailed,    // a read of the file failed: the end that follows is no end of the file
        LengthChanged, // GStreamer knows a new duration
        TagsChanged,   // tags that arrived added to what the file said (tags())
    };
    Kind kind = Kind::Ended;
    Failure failure = Failure::None;
};

class DeviceSession {
public:
    explicit DeviceSession(PipelineBuilder::Built built);
    ~DeviceSession();
    DeviceSession(const DeviceSession&) = delete;
    DeviceSession& operator=(const DeviceSession&) = delete;

    GstElement* pipeline() const { return m_pipeline.get(); }
    GstElement* audioSink() const { return m_audioSink.get(); }
    bool ownChain() const { return m_ownChain; }
    bool noAudioOutput() const { return m_noAudioOutput; }
    bool wantsWindow() const { return m_wantsWindow; }
    bool videoHeldBack() const { return m_videoHeldBack; }

    // With waitMs > 0 each waits at most that long for the pipeline to get there.
    bool play(int waitMs) { return changeState(GST_STATE_PLAYING, waitMs); }
    bool pause(int waitMs) { return changeState(GST_STATE_PAUSED, waitMs); }
    // Lets go of the sound output and the file without waiting; a play or pause brings the
    // pipeline up again.
    bool toNull() { return changeState(GST_STATE_NULL, 0); }
    // A flushing seek, waited for as long as waitMs.
    bool seek(qint64 ms, int waitMs);
    // Whether the pipeline says it can seek in time (asked once it has prerolled).
    bool seekable() const;
    // Asked on the UI thread alone.
    std::optional<qint64> positionMs() const;
    // A file without pictures has one sink that knows the position: asked directly, it spares
    // the progress display a walk through every bin of the pipeline on each of its readings.
    void positionFromAudioSink(bool soundOnly) { m_positionFromSink = soundOnly; }
    std::optional<qint64> durationMs() const;
    // Streams of a kind that the file has ("n-audio", "n-video"), as the decoder process found
    // them; our own chains have audio only.
    int streamCount(const char* property) const;
    // The movie as it shows: its pixels at their aspect ratio, turned as the file says.
    QSize videoSize() const;
    // The stream's output volume, 0.0 to 1.0: the sound sink's.
    void setVolume(double volume);

    // Hands video sinks this window from the streaming thread that asks for one.
    void useVideoWindow(quintptr handle);
    // What the file's tags said so far: those of its preroll, then those of playback.
    const MediaTags& tags() const { return m_tags; }
    void keepTags(MediaTags tags) { m_tags = std::move(tags); }
    // The bus's events from now on, on the UI thread, also inside nested modal loops.
    void readBus(std::function<void(const SessionEvent&)> handler);
    // On the UI thread, before the device lets go of the session.
    void stopReadingBus() { m_reader.reset(); }
    // How long the one who lets go last waits for the pipeline to end; then a worker ends it.
    void endWithin(int boundMs) { m_boundMs = boundMs; }
    // What the sinks draw into goes with the session, after the pipeline: at once, or on
    // the UI thread once a pipeline that outlived the bound is finally gone.
    void keepUntilEnd(std::unique_ptr<QWidget> window) { m_window = std::move(window); }

private:
    // Sets the state; with waitMs > 0 waits at most that long for it to be reached.
    bool changeState(GstState state, int waitMs);
    std::optional<SessionEvent> eventOf(GstMessage* message);

    media::GstRef<GstElement> m_pipeline;
    media::GstRef<GstElement> m_audioSink;
    media::GstRef<GstElement> m_videoSource; // the decoder's pictures, for a movie
    // The progress display reads the position twice a tick: one query serves every reading.
    mutable media::QueryRef m_positionQuery;
    std::unique_ptr<BusReader> m_reader;
    std::unique_ptr<QWidget> m_window;
    MediaTags m_tags;
    std::shared_ptr<QTemporaryFile> m_copy;    // what the pipeline reads, when not the file itself
    std::shared_ptr<DecoderStreams> m_streams; // what a decoder process found, if one decodes
    int m_boundMs = MciOptions::kCommandBoundMs;
    bool m_ownChain = false;
    bool m_noAudioOutput = false;
    bool m_wantsWindow = false;
    bool m_videoHeldBack = false;
    bool m_syncHandler = false;
    bool m_positionFromSink = false;
};
