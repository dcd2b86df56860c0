#include "media/gst/DecoderFeed.h"

#include "media/gst/FileFeed.h"

#include <gst/audio/audio.h>

#include <algorithm>
#include <chrono>

using namespace decoderwire;
using Clock = std::chrono::steady_clock;

namespace {

// How often a silent wait looks whether the source was flushed.
constexpr auto kSlice = std::chrono::milliseconds(50);
constexpr int kReapBoundMs = 50;

const char* formatName(SampleFormat format)
{
    switch (format) {
    case SampleFormat::U8: return "U8";
    case SampleFormat::S16LE: return "S16LE";
    case SampleFormat::S24LE: return "S24LE";
    case SampleFormat::S32LE: return "S32LE";
    case SampleFormat::F32LE: return "F32LE";
    case SampleFormat::F64LE: return "F64LE";
    }
    return "S16LE";
}

GQuark quarkOf(ErrorDomain domain)
{
    switch (domain) {
    case ErrorDomain::Core: return GST_CORE_ERROR;
    case ErrorDomain::Library: return GST_LIBRARY_ERROR;
    case ErrorDomain::Resource: return GST_RESOURCE_ERROR;
    case ErrorDomain::Stream:
    case ErrorDomain::Other: break;
    }
    return GST_STREAM_ERROR;
}

bool flushing(GstAppSrc* appsrc)
{
    GstPad* pad = gst_element_get_static_pad(GST_ELEMENT(appsrc), "src");
    const bool flushed = !pad || GST_PAD_IS_FLUSHING(pad);
    if (pad)
        gst_object_unref(pad);
    return flushed;
}

} // namespace

void DecoderFeed::attach(GstAppSrc* appsrc, std::unique_ptr<DecoderProcess> decoder,
                         int spinBoundMs, int prepareBoundMs,
                         std::shared_ptr<DecoderStreams> streams)
{
    auto* feed = new DecoderFeed(std::move(decoder), spinBoundMs, prepareBoundMs,
                                 std::move(streams));
    gst_app_src_set_stream_type(appsrc, GST_APP_STREAM_TYPE_SEEKABLE);
    g_object_set(appsrc, "format", GST_FORMAT_TIME, "block", FALSE, nullptr);
    GstAppSrcCallbacks callbacks{};
    callbacks.need_data = &DecoderFeed::needData;
    callbacks.seek_data = &DecoderFeed::seekData;
    gst_app_src_set_callbacks(appsrc, &callbacks, feed, &DecoderFeed::destroy);
}

DecoderFeed::DecoderFeed(std::unique_ptr<DecoderProcess> decoder, int spinBoundMs,
                         int prepareBoundMs, std::shared_ptr<DecoderStreams> streams)
    : m_decoder(std::move(decoder)), m_spinBoundMs(spinBoundMs),
      m_prepareBoundMs(std::max(spinBoundMs, prepareBoundMs)), m_tags(gst_tag_list_new_empty()),
      m_streams(std::move(streams))
{
}

// With the source, on the thread that ends the pipeline: a decoder held in a read of a share
// that hangs cannot end before the read does, so it is not waited for long; a thread of its own
// reaps it then.
DecoderFeed::~DecoderFeed()
{
    m_decoder->kill(kReapBoundMs);
    gst_tag_list_unref(m_tags);
}

void DecoderFeed::needData(GstAppSrc* appsrc, guint, gpointer self)
{
    static_cast<DecoderFeed*>(self)->feed(appsrc);
}

// On the thread that seeks, while the streaming thread stands: what the decoder still sends
// from before carries the old epoch and is dropped.
gboolean DecoderFeed::seekData(GstAppSrc*, guint64 offset, gpointer self)
{
    auto* feed = static_cast<DecoderFeed*>(self);
    if (feed->m_failed)
        return FALSE;
    // The source's own seek to the start as it starts: the decoder starts there anyway.
    if (offset == 0 && !feed->m_started)
        return TRUE;
    const std::uint32_t epoch = ++feed->m_epoch;
    return feed->m_decoder->send({Kind::Seek, 0, epoch, std::int64_t(offset), 0, {}});
}

void DecoderFeed::destroy(gpointer self)
{
    delete static_cast<DecoderFeed*>(self);
}

void DecoderFeed::feed(GstAppSrc* appsrc)
{
    auto silentSince = Clock::now();
    std::int64_t cpuBefore = m_decoder->cpuMs();
    while (!m_failed && !flushing(appsrc)) {
        Message message;
        switch (m_decoder->next(message, Clock::now() + kSlice)) {
        case DecoderProcess::Next::Message: {
            bool pushed = false;
            if (!take(appsrc, message, pushed)) {
                fail(appsrc, "The decoder sent samples that do not fit their format.");
                return;
            }
            if (pushed)
                return;
            silentSince = Clock::now();
            cpuBefore = m_decoder->cpuMs();
            break;
        }
        case DecoderProcess::Next::TimedOut: {
            const auto silentMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                      Clock::now() - silentSince)
                                      .count();
            if (silentMs < (m_started ? m_spinBoundMs : m_prepareBoundMs))
                break;
            // Busy for most of its silence: it loops, and would loop for ever.
            const std::int64_t cpuNow = m_decoder->cpuMs();
            if (cpuBefore >= 0 && cpuNow - cpuBefore >= silentMs / 2) {
                fail(appsrc, "The decoder kept the processor busy and sent nothing.");
                return;
            }
            silentSince = Clock::now();
            cpuBefore = cpuNow;
            break;
        }
        case DecoderProcess::Next::Gone:
            fail(appsrc, "The decoder ended before the file did.");
            return;
        case DecoderProcess::Next::Refused:
            fail(appsrc, "The decoder sent what no decoder sends.");
            return;
        }
    }
}

bool DecoderFeed::take(GstAppSrc* appsrc, Message& message, bool& pushed)
{
    switch (message.kind) {
    case Kind::AudioCaps: {
        m_frameBytes = sampleBytes(SampleFormat(message.code)) * int(message.b);
        GstCaps* caps = gst_caps_new_simple(
            "audio/x-raw", "format", G_TYPE_STRING, formatName(SampleFormat(message.code)),
            "layout", G_TYPE_STRING, "interleaved", "rate", G_TYPE_INT, int(message.a), "channels",
            G_TYPE_INT, int(message.b), nullptr);
        // Beyond stereo the converter after the source wants the channels' places: those
        // that a file of that many channels has by default (WAV's order).
        if (message.b > 2)
            gst_caps_set_simple(caps, "channel-mask", GST_TYPE_BITMASK,
                                gst_audio_channel_get_fallback_mask(int(message.b)), nullptr);
        gst_app_src_set_caps(appsrc, caps);
        gst_caps_unref(caps);
        return true;
    }
    case Kind::Duration:
        if (message.a >= 0) {
            gst_app_src_set_duration(appsrc, GstClockTime(message.a));
            gst_element_post_message(GST_ELEMENT(appsrc),
                                     gst_message_new_duration_changed(GST_OBJECT(appsrc)));
        }
        return true;
    case Kind::Tag:
        takeTag(message);
        postTags(appsrc);
        return true;
    case Kind::Bitrate:
        gst_tag_list_add(m_tags, GST_TAG_MERGE_REPLACE, GST_TAG_BITRATE, guint(message.a), nullptr);
        postTags(appsrc);
        return true;
    case Kind::Cover:
        // In order, whole, once; a part out of order is what no decoder sends.
        if (message.b != std::int64_t(m_cover.size()) || m_coverTaken)
            return false;
        m_cover.insert(m_cover.end(), message.payload.begin(), message.payload.end());
        if (std::int64_t(m_cover.size()) == message.a) {
            m_coverTaken = true;
            GstBuffer* bytes = gst_buffer_new_memdup(m_cover.data(), m_cover.size());
            GstSample* picture = gst_sample_new(bytes, nullptr, nullptr, nullptr);
            gst_tag_list_add(m_tags, GST_TAG_MERGE_REPLACE, GST_TAG_IMAGE, picture, nullptr);
            gst_sample_unref(picture);
            gst_buffer_unref(bytes);
            std::vector<std::uint8_t>().swap(m_cover);
            postTags(appsrc);
        }
        return true;
    case Kind::Audio: {
        if (message.epoch != m_epoch)
            return true;
        if (m_frameBytes <= 0 || message.payload.size() % std::size_t(m_frameBytes) != 0)
            return false;
        GstBuffer* buffer = gst_buffer_new_memdup(message.payload.data(), message.payload.size());
        GST_BUFFER_PTS(buffer) = message.a >= 0 ? GstClockTime(message.a) : GST_CLOCK_TIME_NONE;
        GST_BUFFER_DURATION(buffer) = message.b >= 0 ? GstClockTime(message.b)
                                                     : GST_CLOCK_TIME_NONE;
        gst_app_src_push_buffer(appsrc, buffer);
        m_started = true;
        pushed = true;
        return true;
    }
    case Kind::Eos:
        if (message.epoch == m_epoch) {
            gst_app_src_end_of_stream(appsrc);
            pushed = true;
        }
        return true;
    case Kind::Error:
        postError(appsrc, message);
        m_failed = true;
        pushed = true;
        return true;
    case Kind::Streams:
        if (m_streams) {
            m_streams->audio = int(message.a);
            m_streams->video = int(message.b);
            m_streams->seekable = (message.code & Seekable) != 0 ? 1 : 0;
        }
        // Without sound there is nothing to play here: the sink prerolls on the end.
        if (message.a == 0) {
            gst_app_src_end_of_stream(appsrc);
            pushed = true;
        }
        return true;
    case Kind::Missing: {
        // As decodebin says it: the type alone (no caps fields cross) and its name.
        const std::string name = message.missingName();
        if (!g_utf8_validate(name.c_str(), gssize(name.size()), nullptr))
            return false;
        GstCaps* caps = gst_caps_new_empty_simple(message.missingType().c_str());
        GstStructure* what = gst_structure_new("missing-plugin", "type", G_TYPE_STRING, "decoder",
                                               "detail", GST_TYPE_CAPS, caps, "name", G_TYPE_STRING,
                                               name.c_str(), nullptr);
        gst_caps_unref(caps);
        gst_element_post_message(GST_ELEMENT(appsrc),
                                 gst_message_new_element(GST_OBJECT(appsrc), what));
        return true;
    }
    case Kind::ReadFailed: {
        // As the player's own file feed says it; the samples before it and the end follow.
        const std::string reason = message.text();
        gst_element_post_message(GST_ELEMENT(appsrc),
                                 FileFeed::readFailedMessage(
                                     GST_OBJECT(appsrc), std::uint64_t(message.a), reason.c_str()));
        return true;
    }
    case Kind::Ready:
    case Kind::Open:
    case Kind::Seek: break;
    }
    return false;
}

// The tags so far, all of them in each message, as a demuxer's would be: the second artist of a
// song adds to the first.
void DecoderFeed::takeTag(const Message& message)
{
    static const char* const kNames[] = {GST_TAG_TITLE, GST_TAG_ARTIST,  GST_TAG_ALBUM,
                                         GST_TAG_GENRE, GST_TAG_COMMENT, GST_TAG_DATE_TIME};
    const char* name = kNames[message.code - 1];
    const std::string text = message.text();
    if (message.code == std::uint32_t(TagKind::Date)) {
        GstDateTime* date = gst_date_time_new_from_iso8601_string(text.c_str());
        if (date) {
            gst_tag_list_add(m_tags, GST_TAG_MERGE_REPLACE, name, date, nullptr);
            gst_date_time_unref(date);
        }
        return;
    }
    if (!g_utf8_validate(text.c_str(), gssize(text.size()), nullptr))
        return;
    gst_tag_list_add(m_tags, message.a == 0 ? GST_TAG_MERGE_REPLACE : GST_TAG_MERGE_APPEND, name,
                     text.c_str(), nullptr);
}

void DecoderFeed::postTags(GstAppSrc* appsrc)
{
    gst_element_post_message(GST_ELEMENT(appsrc),
                             gst_message_new_tag(GST_OBJECT(appsrc), gst_tag_list_copy(m_tags)));
}

void DecoderFeed::postError(GstAppSrc* appsrc, const Message& error)
{
    GError* raw = g_error_new_literal(quarkOf(ErrorDomain(error.code)), int(error.a),
                                      "The decoder could not decode the file.");
    const std::string detail = error.text();
    gst_element_post_message(GST_ELEMENT(appsrc),
                             gst_message_new_error(GST_OBJECT(appsrc), raw, detail.c_str()));
    g_error_free(raw);
}

void DecoderFeed::fail(GstAppSrc* appsrc, const char* why)
{
    m_failed = true;
    m_decoder->kill(kReapBoundMs);
    GError* raw = g_error_new_literal(GST_STREAM_ERROR, GST_STREAM_ERROR_DECODE, why);
    gst_element_post_message(GST_ELEMENT(appsrc),
                             gst_message_new_error(GST_OBJECT(appsrc), raw, nullptr));
    g_error_free(raw);
}
