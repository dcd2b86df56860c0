// One opened file: its pipeline, the audio sink that the pipeline plays into, and the bus
// hooks. Tearing a session down drops every hook first, so no callback can reach a device
// that has moved on to another file, then ends the pipeline within its bound (endWithin).
// A session is shared with the bounded steps that act on it (BoundedStep): one that the UI
// thread walked away from may be the last to let go of it, so the session may go on a worker;
// the UI thread stops its bus reading before it lets go, and a window goes back to the UI
// thread to be deleted.
#pragma once

#include "media/gst/BusReader.h"
#include "media/gst/GstRef.h"
#include "media/gst/PipelineBuilder.h"

#include <QSize>
#include <QWidget>

#include <memory>
#include <optional>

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
    bool picturesHeldBack() const { return m_picturesHeldBack; }

    // Sets the state; with waitMs > 0 waits at most that long for it to be reached.
    bool changeState(GstState state, int waitMs);
    // A flushing seek, waited for as long as waitMs.
    bool seekTo(qint64 ms, int waitMs);
    // Whether the pipeline says it can seek in time (asked once it has prerolled).
    bool seekable() const;
    // Asked on the UI thread alone.
    std::optional<qint64> positionMs() const;
    // A file without pictures has one sink that knows the position: asked directly, it spares
    // the progress display a walk through every bin of the pipeline on each of its readings.
    void positionFromAudioSink(bool soundOnly) { m_positionFromSink = soundOnly; }
    std::optional<qint64> durationMs() const;
    // Streams of a kind that playbin found ("n-audio", "n-video"); our own chains have audio only.
    int streamCount(const char* property) const;
    QSize videoSize() const;
    // The stream's output volume, 0.0 to 1.0: playbin's own, or our own chain's sink's.
    void setVolume(double volume);

    // Hands video sinks this window from the streaming thread that asks for one.
    void useVideoWindow(quintptr handle);
    // Bus messages from now on, on the UI thread.
    void readBus(BusReader::Handler handler);
    // On the UI thread, before the device lets go of the session.
    void stopReadingBus() { m_reader.reset(); }
    // How long the one who lets go last waits for the pipeline to end; then a worker ends it.
    void endWithin(int boundMs) { m_boundMs = boundMs; }
    // What the sinks draw into goes with the session, after the pipeline: at once, or on
    // the UI thread once a pipeline that outlived the bound is finally gone.
    void keepUntilEnd(std::unique_ptr<QWidget> window) { m_window = std::move(window); }

private:
    media::GstRef<GstElement> m_pipeline;
    media::GstRef<GstElement> m_audioSink;
    // The progress display reads the position twice a tick: one query serves every reading.
    mutable media::QueryRef m_positionQuery;
    std::unique_ptr<BusReader> m_reader;
    std::unique_ptr<QWidget> m_window;
    std::shared_ptr<QTemporaryFile> m_copy; // what the pipeline reads, when not the file itself
    int m_boundMs = MciOptions::kCommandBoundMs;
    bool m_ownChain = false;
    bool m_noAudioOutput = false;
    bool m_wantsWindow = false;
    bool m_picturesHeldBack = false;
    bool m_syncHandler = false;
    bool m_positionFromSink = false;
};
