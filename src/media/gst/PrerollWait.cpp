#include "media/gst/PrerollWait.h"

#include "media/gst/BinWalk.h"
#include "media/gst/FileFeed.h"
#include "media/gst/GstErrors.h"
#include "media/gst/GstWorkarounds.h"
#include "media/gst/TagReader.h"

#include <gst/base/gstbasesink.h>
#include <gst/pbutils/pbutils.h>

#include <algorithm>
#include <cstring>

using namespace media;

namespace {

constexpr auto kWanted = GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_ASYNC_DONE |
                                        GST_MESSAGE_ELEMENT | GST_MESSAGE_TAG);

// A missing MIDI decoder while the synthesiser is installed: it could not start because it
// found no soundfont, which decodebin reports as a missing decoder for MIDI events.
bool lacksSoundfont(GstMessage* message)
{
    const GValue* detail = gst_structure_get_value(gst_message_get_structure(message), "detail");
    if (!detail || !GST_VALUE_HOLDS_CAPS(detail))
        return false;
    const GstCaps* caps = gst_value_get_caps(detail);
    if (gst_caps_get_size(caps) == 0 ||
        !gst_structure_has_name(gst_caps_get_structure(caps, 0), "audio/x-midi-event"))
        return false;
    GstRef<GstPluginFeature> synth(gst_registry_lookup_feature(gst_registry_get(), "fluiddec"));
    return synth != nullptr;
}

// How often the wait looks for a demuxer that gave up without a word (see demuxerGaveUp).
constexpr qint64 kStallCheckNs = 100 * GST_MSECOND;

bool isDemuxer(GstElement* element)
{
    const gchar* klass = gst_element_class_get_metadata(GST_ELEMENT_GET_CLASS(element),
                                                        GST_ELEMENT_METADATA_KLASS);
    return klass && std::strstr(klass, "Demux");
}

// A demuxer that reads in pull mode pauses its task for good when the file ends or fails.
// Having found no stream by then, it gave up on the file.
bool gaveUp(GstElement* demuxer)
{
    GST_OBJECT_LOCK(demuxer);
    const guint16 streams = demuxer->numsrcpads;
    GST_OBJECT_UNLOCK(demuxer);
    if (streams > 0)
        return false;
    GstRef<GstPad> sink(gst_element_get_static_pad(demuxer, "sink"));
    return sink && GST_PAD_MODE(sink.get()) == GST_PAD_MODE_PULL &&
           gst_pad_get_task_state(sink.get()) == GST_TASK_PAUSED;
}

// A sink that prerolled on a buffer keeps it as its last sample; one that prerolled on the
// end of the stream holds none.
bool prerolledOnData(GstElement* element)
{
    if (!GST_IS_BASE_SINK(element))
        return false;
    GstSample* sample = nullptr;
    g_object_get(element, "last-sample", &sample, nullptr);
    const bool held = sample && gst_sample_get_buffer(sample);
    if (sample)
        gst_sample_unref(sample);
    return held;
}

} // namespace

PrerollWait::PrerollWait(GstElement* pipeline, GstElement* audioSink)
    : m_pipeline(pipeline), m_audioSink(audioSink),
      m_watchDemuxers(GstWorkarounds::needed(Workaround::SilentDemuxer))
{
}

// Video sinks keep their last sample, sound sinks do not (the audio base sink turns it off):
// for the preroll, the sound sinks keep theirs too, to tell one that prerolled on sound from
// one that prerolled on the end of the stream (onAsyncDone). Afterwards they are as they were.
std::vector<GstElement*> PrerollWait::keepLastSamples()
{
    std::vector<GstElement*> turnedOn;
    const auto keep = [&turnedOn](GstElement* element) {
        if (GST_IS_BASE_SINK(element) &&
            !gst_base_sink_is_last_sample_enabled(GST_BASE_SINK(element))) {
            gst_base_sink_set_last_sample_enabled(GST_BASE_SINK(element), TRUE);
            turnedOn.push_back(element);
        }
        return false;
    };
    if (m_audioSink && GST_IS_BIN(m_audioSink))
        anyElement(GST_BIN(m_audioSink), true, keep);
    else if (m_audioSink)
        keep(m_audioSink);
    return turnedOn;
}

PrerollWait::Outcome PrerollWait::run(int boundMs)
{
    const std::vector<GstElement*> turnedOn = keepLastSamples();
    finish(boundMs);
    for (GstElement* sink : turnedOn)
        gst_base_sink_set_last_sample_enabled(GST_BASE_SINK(sink), FALSE);
    return m_outcome;
}

void PrerollWait::finish(int boundMs)
{
    const QDeadlineTimer deadline(boundMs);
    GstRef<GstBus> bus(gst_element_get_bus(m_pipeline));
    const GstStateChangeReturn change = gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
    if (change == GST_STATE_CHANGE_SUCCESS || change == GST_STATE_CHANGE_NO_PREROLL)
        m_outcome.ready = m_finished = true;
    while (!m_finished) {
        // A failed change has posted its error already; do not wait for more.
        const qint64 leftNs = change == GST_STATE_CHANGE_FAILURE ? 0
                                                                 : deadline.remainingTimeNSecs();
        MessageRef message(gst_bus_timed_pop_filtered(
            bus.get(), GstClockTime(std::min(leftNs, kStallCheckNs)), kWanted));
        if (message) {
            handle(message.get());
        } else if (m_watchDemuxers && demuxerGaveUp()) {
            m_outcome.failure = GstErrors::fromBusError(GST_STREAM_ERROR, GST_STREAM_ERROR_DEMUX,
                                                        false, false);
            m_finished = true;
        } else if (leftNs <= kStallCheckNs) {
            break;
        }
    }
    if (!m_finished)
        m_outcome.failure = change == GST_STATE_CHANGE_FAILURE ? Failure::DeviceFailed
                                                               : Failure::TimedOut;
}

void PrerollWait::handle(GstMessage* message)
{
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR: onError(message); break;
    case GST_MESSAGE_ELEMENT: onElement(message); break;
    case GST_MESSAGE_TAG: onTag(message); break;
    case GST_MESSAGE_ASYNC_DONE: onAsyncDone(message); break;
    default: break;
    }
}

void PrerollWait::onError(GstMessage* message)
{
    m_outcome.failure = GstErrors::fromMessage(message, m_audioSink, !m_missing.isEmpty());
    // After a failed read, a parser that found too little to go on calls the file damaged.
    if (m_readFailed && m_outcome.failure == Failure::Damaged)
        m_outcome.failure = Failure::ReadFailed;
    if (m_outcome.failure == Failure::MissingDecoder && m_noSoundfont)
        m_outcome.failure = Failure::NoSoundfont;
    else if (m_outcome.failure == Failure::MissingDecoder)
        m_outcome.detail = m_missing.join(QLatin1String(", "));
    m_finished = true;
    // The first error names the cause; the ones that follow are its consequences.
    GstRef<GstBus> bus(gst_element_get_bus(m_pipeline));
    drain(bus.get());
}

void PrerollWait::onElement(GstMessage* message)
{
    // A read that failed need not fail the open: the tags at a file's tail and the places
    // that the type finder samples are read before the stream, and a disk that fails from
    // some point on fails them too. Whether the stream itself could be read is known when
    // the preroll ends (onAsyncDone) or fails (onError).
    if (FileFeed::readFailed(message)) {
        m_readFailed = true;
        return;
    }
    if (!gst_is_missing_plugin_message(message))
        return;
    m_noSoundfont = m_noSoundfont || lacksSoundfont(message);
    CharRef description(gst_missing_plugin_message_get_description(message));
    if (description)
        m_missing.append(QString::fromUtf8(description.get()));
}

void PrerollWait::onTag(GstMessage* message)
{
    GstTagList* raw = nullptr;
    gst_message_parse_tag(message, &raw);
    TagListRef tags(raw);
    guint bitrate = 0;
    if (gst_tag_list_get_uint(tags.get(), GST_TAG_BITRATE, &bitrate) ||
        gst_tag_list_get_uint(tags.get(), GST_TAG_NOMINAL_BITRATE, &bitrate)) {
        if (bitrate > 0)
            m_outcome.bitrate = bitrate;
    }
    mergeTags(m_outcome.tags, tags.get());
}

void PrerollWait::onAsyncDone(GstMessage* message)
{
    if (GST_MESSAGE_SRC(message) != GST_OBJECT(m_pipeline))
        return;
    m_finished = true;
    // A stream whose first read failed ends at once, and its sinks preroll on that end with
    // nothing in hand: a file that could not be read, not one that opened.
    if (m_readFailed && !anyElement(GST_BIN(m_pipeline), true, prerolledOnData)) {
        m_outcome.failure = Failure::ReadFailed;
        return;
    }
    m_outcome.ready = true;
    m_outcome.readFailed = m_readFailed;
}

// The decoding bin hides the errors of an element while it is still bringing that element up
// to PAUSED, in case another one does better. A demuxer whose reading task fails at once, on
// a file cut short, can fail in that moment: its error is dropped, it exposes no stream, and
// the file would never preroll. Seen from outside, it has paused its task with no pads.
bool PrerollWait::demuxerGaveUp() const
{
    return anyElement(GST_BIN(m_pipeline), true,
                      [](GstElement* element) { return isDemuxer(element) && gaveUp(element); });
}

void PrerollWait::drain(GstBus* bus)
{
    while (MessageRef(gst_bus_pop(bus))) {
    }
}
