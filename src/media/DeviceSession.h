// One opened file: its pipeline, the audio sink that the pipeline plays into, and the bus
// hooks. Tearing a session down sets the pipeline to NULL and drops every hook first, so no
// callback can reach a device that has moved on to another file.
#pragma once

#include "GstRef.h"
#include "PipelineBuilder.h"

#include <QSize>

#include <optional>

class DeviceSession {
public:
    explicit DeviceSession(PipelineBuilder::Built built);
    ~DeviceSession();
    DeviceSession(const DeviceSession&) = delete;
    DeviceSession& operator=(const DeviceSession&) = delete;

    GstElement* pipeline() const { return m_pipeline.get(); }
    GstElement* audioSink() const { return m_audioSink.get(); }
    bool raw() const { return m_raw; }

    // Sets the state; with waitMs > 0 waits at most that long for it to be reached.
    bool changeState(GstState state, int waitMs);
    // A flushing seek, waited for as long as waitMs.
    bool seekTo(qint64 ms, int waitMs);
    std::optional<qint64> positionMs() const;
    std::optional<qint64> durationMs() const;
    // Streams of a kind that playbin found ("n-audio", "n-video"); the raw chain has audio only.
    int streamCount(const char* property) const;
    QSize videoSize() const;
    // The stream's output volume, 0.0 to 1.0: playbin's own, or the raw chain's sink's.
    void setVolume(double volume);

    // Hands video sinks this window from the streaming thread that asks for one.
    void useVideoWindow(quintptr handle);
    // A watch on the default main context, which Qt's event loop runs on the UI thread.
    void watchBus(GstBusFunc callback, gpointer data);

private:
    media::GstRef<GstElement> m_pipeline;
    media::GstRef<GstElement> m_audioSink;
    bool m_raw = false;
    bool m_watching = false;
    bool m_syncHandler = false;
};
