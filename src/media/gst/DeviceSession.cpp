/*
 * Drives one GStreamer pipeline from opening to teardown. The constructor takes over what the
 * builder made; state changes, seeks and queries then go straight to the pipeline or its audio
 * sink, with times turned from GStreamer's nanoseconds into milliseconds. Messages come back by
 * two routes: a sync handler answers window requests on the posting thread, while the bus reader
 * passes messages through eventOf, which also gathers tags in m_tags. Destruction undoes both
 * routes before the pipeline is handed to SessionEnd.
 */
#include "media/gst/DeviceSession.h"

#include "media/gst/DecoderFeed.h"
#include "media/gst/FileFeed.h"
#include "media/gst/GstErrors.h"
#include "media/gst/SessionEnd.h"
#include "media/gst/TagReader.h"

#include <gst/audio/streamvolume.h>
#include <gst/video/video.h>

#include <algorithm>

using namespace media;

namespace {

// Runs on whichever streaming thread the video sink uses: it only hands over a window id that
// the UI thread made before the pipeline started, and touches no Qt object.
GstBusSyncReply handWindow(GstBus*, GstMessage* message, gpointer handle)
{
    if (gst_is_video_overlay_prepare_window_handle_message(message)) {
        gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(GST_MESSAGE_SRC(message)),
                                            reinterpret_cast<guintptr>(handle));
    }
    // Passing the message on, even when it was answered here, leaves it on the bus for the
    // ordinary reader.
    return GST_BUS_PASS;
}

} // namespace

DeviceSession::DeviceSession(PipelineBuilder::Built built)
    : m_pipeline(std::move(built.pipeline)), m_audioSink(std::move(built.audioSink)),
      m_videoSource(std::move(built.videoSource)), m_copy(std::move(built.copy)),
      m_streams(std::move(built.streams)), m_ownChain(built.ownChain),
      m_noAudioOutput(built.noAudioOutput), m_wantsWindow(built.wantsWindow),
      m_videoHeldBack(built.videoHeldBack)
{
}

DeviceSession::~DeviceSession()
{
    // The reader's callback captures this object, so it goes before any other member is taken
    // apart.
    m_reader.reset();
    if (m_syncHandler) {
        GstRef<GstBus> bus(gst_element_get_bus(m_pipeline.get()));
        gst_bus_set_sync_handler(bus.get(), nullptr, nullptr, nullptr);
    }
    // The session's own element references go first, so that it holds none once the pipeline is
    // handed over. The release() below gives up ownership without an unref, and the window travels
    // along because sinks may still draw into it.
    m_audioSink.reset();
    m_videoSource.reset();
    SessionEnd::endPipeline(m_pipeline.release(), m_boundMs, std::move(m_window));
}

bool DeviceSession::changeState(GstState state, int waitMs)
{
    // A change that finishes at once never waits. For an asynchronous one, waitMs > 0 blocks until
    // the state is reached or the time is up.
    GstStateChangeReturn result = gst_element_set_state(m_pipeline.get(), state);
    if (result == GST_STATE_CHANGE_ASYNC && waitMs > 0)
        result = gst_element_get_state(m_pipeline.get(), nullptr, nullptr,
                                       GstClockTime(waitMs) * GST_MSECOND);
    // No-preroll is what live sources answer on pausing, so it counts as reached. A change still
    // under way is a success only for a caller that asked for no wait: after waiting 500 ms in
    // vain, the result is false.
    return result == GST_STATE_CHANGE_SUCCESS || result == GST_STATE_CHANGE_NO_PREROLL ||
           (result == GST_STATE_CHANGE_ASYNC && waitMs <= 0);
}

bool DeviceSession::seek(qint64 ms, int waitMs)
{
    // Flushing drops what is already queued, so the new position takes effect at once; accurate
    // asks for the exact time rather than a nearby key frame.
    const auto flags = GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
    if (!gst_element_seek_simple(m_pipeline.get(), GST_FORMAT_TIME, flags, ms * GST_MSECOND))
        return false;
    // A flushing seek makes the sinks preroll again, and this waits for that. Running out of time
    // still returns true, since the seek was accepted; only a failed state change returns false.
    const GstStateChangeReturn result = gst_element_get_state(m_pipeline.get(), nullptr, nullptr,
                                                              GstClockTime(waitMs) * GST_MSECOND);
    return result != GST_STATE_CHANGE_FAILURE;
}

bool DeviceSession::seekable() const
{
    // The source in front of a decoder process seeks whenever the decoder can.
    if (m_streams && m_streams->seekable >= 0)
        return m_streams->seekable > 0;
    // Reached without a decoder process, or when its answer is negative. An unanswered query
    // leaves the result at FALSE.
    GstQuery* query = gst_query_new_seeking(GST_FORMAT_TIME);
    gboolean seekable = FALSE;
    if (gst_element_query(m_pipeline.get(), query))
        gst_query_parse_seeking(query, nullptr, &seekable, nullptr, nullptr);
    gst_query_unref(query);
    return seekable;
}

std::optional<qint64> DeviceSession::positionMs() const
{
    GstElement* asked = m_positionFromSink && m_audioSink ? m_audioSink.get() : m_pipeline.get();
    // An element that kept the last query leaves it unwritable: then a new one is made.
    if (!m_positionQuery || !gst_query_is_writable(m_positionQuery.get()))
        m_positionQuery.reset(gst_query_new_position(GST_FORMAT_TIME));
    else
        gst_query_set_position(m_positionQuery.get(), GST_FORMAT_TIME, -1);
    if (!gst_element_query(asked, m_positionQuery.get()))
        return std::nullopt;
    GstFormat format = GST_FORMAT_UNDEFINED;
    // Stays negative unless the query supplies a position, so an unknown position becomes nullopt
    // and not 0.
    gint64 value = -1;
    gst_query_parse_position(m_positionQuery.get(), &format, &value);
    if (format != GST_FORMAT_TIME || value < 0)
        return std::nullopt;
    // Integer division rounds down: 1,999,999,999 ns reads as 1999 ms.
    return value / GST_MSECOND;
}

std::optional<qint64> DeviceSession::durationMs() const
{
    gint64 value = 0;
    if (!gst_element_query_duration(m_pipeline.get(), GST_FORMAT_TIME, &value) || value < 0)
        return std::nullopt;
    return value / GST_MSECOND;
}

int DeviceSession::streamCount(const char* property) const
{
    if (m_ownChain)
        return g_str_equal(property, "n-audio") ? 1 : 0;
    if (!m_streams)
        return 0;
    // Any name other than "n-audio" gets the video count; a negative count is reported as 0.
    const int count = g_str_equal(property, "n-audio") ? m_streams->audio : m_streams->video;
    return std::max(0, count);
}

QSize DeviceSession::videoSize() const
{
    if (m_ownChain || !m_videoSource || streamCount("n-video") == 0)
        return {};
    // As the decoder sends it: its pixels at their aspect, already turned as the file says.
    const std::optional<DecoderFeed::ShownSize> shown = DecoderFeed::shownSize(
        GST_APP_SRC(m_videoSource.get()));
    if (!shown)
        return {};
    return {shown->width, shown->height};
}

void DeviceSession::useVideoWindow(quintptr handle)
{
    // gst_element_get_bus returns a new reference, which the handle gives back.
    GstRef<GstBus> bus(gst_element_get_bus(m_pipeline.get()));
    // The window's X id rides in the handler's user data, as GStreamer's overlay API takes it.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    gst_bus_set_sync_handler(bus.get(), handWindow, reinterpret_cast<gpointer>(handle), nullptr);
    m_syncHandler = true;
}

void DeviceSession::readBus(std::function<void(const SessionEvent&)> handler)
{
    // Replaces any earlier reader. The callback stays silent for messages that eventOf maps to
    // nothing.
    m_reader = std::make_unique<BusReader>(
        m_pipeline.get(), [this, handler = std::move(handler)](GstMessage* message) {
            if (const std::optional<SessionEvent> event = eventOf(message))
                handler(*event);
        });
}

std::optional<SessionEvent> DeviceSession::eventOf(GstMessage* message)
{
    using Kind = SessionEvent::Kind;
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS: return SessionEvent{Kind::Ended};
    case GST_MESSAGE_ERROR:
        // The audio sink goes along so that an error raised inside it, unless it is a stream
        // error, reads as missing audio output.
        return SessionEvent{Kind::Failed, GstErrors::fromMessage(message, audioSink(), false)};
    case GST_MESSAGE_ELEMENT:
        if (FileFeed::readFailed(message))
            return SessionEvent{Kind::ReadFailed};
        break;
    case GST_MESSAGE_DURATION_CHANGED: return SessionEvent{Kind::LengthChanged};
    case GST_MESSAGE_TAG: {
        GstTagList* raw = nullptr;
        gst_message_parse_tag(message, &raw);
        // Parsing hands out a list that the caller owns; the handle frees it on both paths.
        const TagListRef tags(raw);
        // An event goes out only when the merge reports a change, so repeated tags stay quiet.
        if (mergeTags(m_tags, tags.get()))
            return SessionEvent{Kind::TagsChanged};
        break;
    }
    default: break;
    }
    return std::nullopt;
}

void DeviceSession::setVolume(double volume)
{
    GstElement* target = GST_IS_STREAM_VOLUME(m_pipeline.get()) ? m_pipeline.get() : nullptr;
    // Holds the reference that the bin lookup returns until the volume is set; if nothing in the
    // pipeline has a volume, the call does nothing.
    GstRef<GstElement> sink;
    if (!target && GST_IS_BIN(m_pipeline.get())) {
        // Our own chains have no volume of their own; a sound-server sink has one.
        sink.reset(GST_ELEMENT(
            gst_bin_get_by_interface(GST_BIN(m_pipeline.get()), GST_TYPE_STREAM_VOLUME)));
        target = sink.get();
    }
    if (target)
        gst_stream_volume_set_volume(GST_STREAM_VOLUME(target), GST_STREAM_VOLUME_FORMAT_LINEAR,
                                     volume);
}
