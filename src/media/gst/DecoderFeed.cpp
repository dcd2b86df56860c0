#include "media/gst/DecoderFeed.h"

#include "media/gst/FileFeed.h"

#include <gst/audio/audio.h>
#include <gst/video/video.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>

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

constexpr const char* kFeedKey = "gorble-decoder-feed";

bool flushing(GstAppSrc* appsrc)
{
    GstPad* pad = gst_element_get_static_pad(GST_ELEMENT(appsrc), "src");
    const bool flushed = !pad || GST_PAD_IS_FLUSHING(pad);
    if (pad)
        gst_object_unref(pad);
    return flushed;
}

} // namespace

// What the feed and the buffers it gave out share: the decoder to hand slots back to (none
// once the feed is gone) and which slots of the ring in use the player holds.
struct DecoderFeed::Link {
    std::mutex lock;
    DecoderProcess* decoder = nullptr;
    std::uint32_t ring = 0;
    std::vector<bool> held;
};

// One memfd of slots, mapped read-only; it lives as long as a buffer of it does.
struct DecoderFeed::Ring {
    std::shared_ptr<Link> link;
    std::uint32_t number = 0;
    const std::uint8_t* base = nullptr;
    std::size_t bytes = 0;
    std::size_t slotBytes = 0;
    Ring() = default;
    Ring(const Ring&) = delete;
    Ring& operator=(const Ring&) = delete;
    ~Ring()
    {
        if (base)
            munmap(const_cast<std::uint8_t*>(base), bytes);
    }
};

namespace {

struct SlotHold {
    std::shared_ptr<DecoderFeed::Ring> ring;
    std::uint32_t slot;
};

// GStreamer let go of a frame: its slot is the decoder's again.
void letGo(gpointer data)
{
    auto* hold = static_cast<SlotHold*>(data);
    const std::shared_ptr<DecoderFeed::Link>& link = hold->ring->link;
    {
        const std::lock_guard lock(link->lock);
        if (link->ring == hold->ring->number && hold->slot < link->held.size()) {
            link->held[hold->slot] = false;
            if (link->decoder)
                link->decoder->send(
                    {Kind::Free, hold->slot, 0, 0, std::int64_t(hold->ring->number), {}});
        }
    }
    delete hold;
}

// A memfd of the given size that nobody can shrink or grow any more; -1 when none.
int sealedMemory(std::size_t bytes)
{
    const int fd = memfd_create("gorble-pictures", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        return -1;
    if (ftruncate(fd, off_t(bytes)) != 0 ||
        fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

void DecoderFeed::attach(GstAppSrc* appsrc, std::unique_ptr<DecoderProcess> decoder,
                         int spinBoundMs, int prepareBoundMs,
                         std::shared_ptr<DecoderStreams> streams)
{
    attach(appsrc, nullptr, std::move(decoder), spinBoundMs, prepareBoundMs, std::move(streams));
}

void DecoderFeed::attach(GstAppSrc* audio, GstAppSrc* video,
                         std::unique_ptr<DecoderProcess> decoder, int spinBoundMs,
                         int prepareBoundMs, std::shared_ptr<DecoderStreams> streams)
{
    auto* feed = new DecoderFeed(std::move(decoder), spinBoundMs, prepareBoundMs,
                                 std::move(streams));
    if (audio)
        connect(feed, feed->m_audio, audio);
    if (video)
        connect(feed, feed->m_video, video);
    if (feed->m_owners == 0)
        delete feed;
}

void DecoderFeed::connect(DecoderFeed* feed, Stream& stream, GstAppSrc* appsrc)
{
    stream.feed = feed;
    stream.appsrc = appsrc;
    ++feed->m_owners;
    gst_app_src_set_stream_type(appsrc, GST_APP_STREAM_TYPE_SEEKABLE);
    g_object_set(appsrc, "format", GST_FORMAT_TIME, "block", FALSE, nullptr);
    g_object_set_data(G_OBJECT(appsrc), kFeedKey, feed);
    GstAppSrcCallbacks callbacks{};
    callbacks.need_data = &DecoderFeed::needData;
    callbacks.seek_data = &DecoderFeed::seekData;
    gst_app_src_set_callbacks(appsrc, &callbacks, &stream, &DecoderFeed::destroy);
}

DecoderFeed::DecoderFeed(std::unique_ptr<DecoderProcess> decoder, int spinBoundMs,
                         int prepareBoundMs, std::shared_ptr<DecoderStreams> streams)
    : m_decoder(std::move(decoder)), m_link(std::make_shared<Link>()), m_spinBoundMs(spinBoundMs),
      m_prepareBoundMs(std::max(spinBoundMs, prepareBoundMs)), m_tags(gst_tag_list_new_empty()),
      m_streams(std::move(streams))
{
    m_link->decoder = m_decoder.get();
}

// With the last source, on the thread that ends the pipeline: a decoder held in a read of a
// share that hangs cannot end before the read does, so it is not waited for long; a thread of
// its own reaps it then. Frames still held stay mapped until they are let go.
DecoderFeed::~DecoderFeed()
{
    {
        const std::lock_guard lock(m_link->lock);
        m_link->decoder = nullptr;
        m_decoder->kill(kReapBoundMs);
    }
    dropHeld(m_audio);
    dropHeld(m_video);
    gst_tag_list_unref(m_tags);
}

std::optional<DecoderFeed::ShownSize> DecoderFeed::shownSize(GstAppSrc* video)
{
    GstCaps* caps = video ? gst_app_src_get_caps(video) : nullptr;
    if (!caps)
        return std::nullopt;
    GstVideoInfo info;
    const bool known = gst_video_info_from_caps(&info, caps);
    gst_caps_unref(caps);
    if (!known || GST_VIDEO_INFO_WIDTH(&info) <= 0 || GST_VIDEO_INFO_HEIGHT(&info) <= 0)
        return std::nullopt;
    const int n = std::max(1, GST_VIDEO_INFO_PAR_N(&info));
    const int d = std::max(1, GST_VIDEO_INFO_PAR_D(&info));
    // Wide pixels widen the picture; tall ones (wide pixels turned a quarter) make it taller,
    // as the stored picture turned would show.
    const int width = GST_VIDEO_INFO_WIDTH(&info);
    const int height = GST_VIDEO_INFO_HEIGHT(&info);
    if (n >= d)
        return ShownSize{std::max(1, int(std::lround(double(width) * n / d))), height};
    return ShownSize{width, std::max(1, int(std::lround(double(height) * d / n)))};
}

int DecoderFeed::framesHeld(GstAppSrc* video)
{
    auto* feed = video ? static_cast<DecoderFeed*>(g_object_get_data(G_OBJECT(video), kFeedKey))
                       : nullptr;
    if (!feed || feed->m_video.appsrc != video)
        return -1;
    const std::lock_guard lock(feed->m_link->lock);
    return int(std::count(feed->m_link->held.begin(), feed->m_link->held.end(), true));
}

void DecoderFeed::needData(GstAppSrc*, guint, gpointer self)
{
    auto* stream = static_cast<Stream*>(self);
    stream->feed->feed(*stream);
}

// On the thread that seeks, while the stream's own streaming thread stands: what the decoder
// still sends from before carries the old epoch and is dropped. The other stream seeks to the
// same place right after (a pipeline seeks each of its sinks) and joins this epoch.
gboolean DecoderFeed::seekData(GstAppSrc*, guint64 offset, gpointer self)
{
    auto* stream = static_cast<Stream*>(self);
    DecoderFeed* feed = stream->feed;
    if (feed->m_failed)
        return FALSE;
    // The source's own seek to the start as it starts: the decoder starts there anyway.
    if (offset == 0 && !feed->m_started)
        return TRUE;
    const std::lock_guard reading(feed->m_reading);
    stream->ended = false;
    if (stream->epoch < feed->m_epoch && feed->m_lastSeek == std::int64_t(offset)) {
        stream->epoch = feed->m_epoch;
        return TRUE;
    }
    feed->dropHeld(*stream);
    Stream& other = stream == &feed->m_audio ? feed->m_video : feed->m_audio;
    feed->dropHeld(other);
    stream->epoch = ++feed->m_epoch;
    feed->m_lastSeek = std::int64_t(offset);
    return feed->m_decoder->send({Kind::Seek, 0, feed->m_epoch, std::int64_t(offset), 0, {}});
}

void DecoderFeed::destroy(gpointer self)
{
    auto* stream = static_cast<Stream*>(self);
    DecoderFeed* feed = stream->feed;
    bool last = false;
    {
        const std::lock_guard reading(feed->m_reading);
        g_object_set_data(G_OBJECT(stream->appsrc), kFeedKey, nullptr);
        feed->dropHeld(*stream);
        stream->appsrc = nullptr;
        last = --feed->m_owners == 0;
    }
    if (last)
        delete feed;
}

void DecoderFeed::dropHeld(Stream& stream)
{
    for (GstBuffer* buffer : stream.held)
        gst_buffer_unref(buffer);
    stream.held.clear();
    stream.heldEnd = false;
}

GstAppSrc* DecoderFeed::anySource() const
{
    return m_audio.appsrc ? m_audio.appsrc : m_video.appsrc;
}

void DecoderFeed::end(Stream& stream)
{
    if (stream.appsrc && !stream.ended) {
        stream.ended = true;
        gst_app_src_end_of_stream(stream.appsrc);
        stream.pushed = true;
    }
}

bool DecoderFeed::deliver(Stream& stream, std::uint32_t epoch, GstBuffer* buffer)
{
    if (!stream.appsrc || epoch < stream.epoch) {
        if (buffer)
            gst_buffer_unref(buffer);
        return true;
    }
    if (buffer && &stream == &m_audio) {
        std::size_t waiting = gst_app_src_get_current_level_bytes(stream.appsrc);
        for (GstBuffer* held : stream.held)
            waiting += gst_buffer_get_size(held);
        if (waiting > kSoundAheadBytes) {
            gst_buffer_unref(buffer);
            return false;
        }
    }
    if (epoch > stream.epoch) {
        if (buffer)
            stream.held.push_back(buffer);
        else
            stream.heldEnd = true;
        return true;
    }
    if (!buffer) {
        end(stream);
        return true;
    }
    gst_app_src_push_buffer(stream.appsrc, buffer);
    m_started = true;
    stream.pushed = true;
    return true;
}

void DecoderFeed::feed(Stream& stream)
{
    const std::lock_guard reading(m_reading);
    if (!stream.appsrc || stream.ended)
        return;
    // What another stream's read held for this one, now that it has seeked to its epoch.
    if (!stream.held.empty() || stream.heldEnd) {
        for (GstBuffer* buffer : stream.held)
            gst_app_src_push_buffer(stream.appsrc, buffer);
        stream.held.clear();
        if (stream.heldEnd) {
            stream.heldEnd = false;
            end(stream);
        }
        return;
    }
    // Another stream's read gave it what it needs while it waited here.
    if (gst_app_src_get_current_level_bytes(stream.appsrc) > 0)
        return;
    auto silentSince = Clock::now();
    std::int64_t cpuBefore = m_decoder->cpuMs();
    m_audio.pushed = false;
    m_video.pushed = false;
    while (!m_failed && !flushing(stream.appsrc)) {
        Message message;
        switch (m_decoder->next(message, Clock::now() + kSlice)) {
        case DecoderProcess::Next::Message: {
            if (!take(message)) {
                fail("The decoder sent samples that do not fit their format.");
                return;
            }
            if (stream.pushed || m_failed)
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
                fail("The decoder kept the processor busy and sent nothing.");
                return;
            }
            silentSince = Clock::now();
            cpuBefore = cpuNow;
            break;
        }
        case DecoderProcess::Next::Gone: fail("The decoder ended before the file did."); return;
        case DecoderProcess::Next::Refused: fail("The decoder sent what no decoder sends."); return;
        }
    }
}

bool DecoderFeed::take(Message& message)
{
    GstAppSrc* bus = anySource();
    switch (message.kind) {
    case Kind::AudioCaps: {
        m_frameBytes = sampleBytes(SampleFormat(message.code)) * int(message.b);
        if (!m_audio.appsrc)
            return true;
        GstCaps* caps = gst_caps_new_simple(
            "audio/x-raw", "format", G_TYPE_STRING, formatName(SampleFormat(message.code)),
            "layout", G_TYPE_STRING, "interleaved", "rate", G_TYPE_INT, int(message.a), "channels",
            G_TYPE_INT, int(message.b), nullptr);
        // Beyond stereo the converter after the source wants the channels' places: those
        // that a file of that many channels has by default (WAV's order).
        if (message.b > 2)
            gst_caps_set_simple(caps, "channel-mask", GST_TYPE_BITMASK,
                                gst_audio_channel_get_fallback_mask(int(message.b)), nullptr);
        gst_app_src_set_caps(m_audio.appsrc, caps);
        gst_caps_unref(caps);
        return true;
    }
    case Kind::Duration:
        if (message.a >= 0) {
            for (GstAppSrc* appsrc : {m_audio.appsrc, m_video.appsrc}) {
                if (appsrc)
                    gst_app_src_set_duration(appsrc, GstClockTime(message.a));
            }
            gst_element_post_message(GST_ELEMENT(bus),
                                     gst_message_new_duration_changed(GST_OBJECT(bus)));
        }
        return true;
    case Kind::Tag:
        takeTag(message);
        postTags();
        return true;
    case Kind::Bitrate:
        gst_tag_list_add(m_tags, GST_TAG_MERGE_REPLACE, GST_TAG_BITRATE, guint(message.a), nullptr);
        postTags();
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
            postTags();
        }
        return true;
    case Kind::Audio: {
        if (m_frameBytes <= 0 || message.payload.size() % std::size_t(m_frameBytes) != 0)
            return false;
        if (!m_audio.appsrc || message.epoch < m_audio.epoch)
            return true;
        GstBuffer* buffer = gst_buffer_new_memdup(message.payload.data(), message.payload.size());
        GST_BUFFER_PTS(buffer) = message.a >= 0 ? GstClockTime(message.a) : GST_CLOCK_TIME_NONE;
        GST_BUFFER_DURATION(buffer) = message.b >= 0 ? GstClockTime(message.b)
                                                     : GST_CLOCK_TIME_NONE;
        return deliver(m_audio, message.epoch, buffer);
    }
    case Kind::PictureCaps: return takePictureCaps(message);
    case Kind::Frame: return takeFrame(message);
    case Kind::Eos:
        deliver(message.code == std::uint32_t(decoderwire::Stream::Pictures) ? m_video : m_audio,
                message.epoch, nullptr);
        return true;
    case Kind::Error:
        postError(message);
        m_failed = true;
        return true;
    case Kind::Streams:
        if (m_streams) {
            m_streams->audio = int(message.a);
            m_streams->video = int(message.b);
            m_streams->seekable = (message.code & Seekable) != 0 ? 1 : 0;
        }
        // A kind the file has none of ends at once: its sink has nothing to wait for.
        if (message.a == 0)
            end(m_audio);
        if (message.b == 0)
            end(m_video);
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
        gst_element_post_message(GST_ELEMENT(bus), gst_message_new_element(GST_OBJECT(bus), what));
        return true;
    }
    case Kind::ReadFailed: {
        // As the player's own file feed says it; the samples before it and the end follow.
        const std::string reason = message.text();
        gst_element_post_message(
            GST_ELEMENT(bus),
            FileFeed::readFailedMessage(GST_OBJECT(bus), std::uint64_t(message.a), reason.c_str()));
        return true;
    }
    case Kind::Ready:
    case Kind::Open:
    case Kind::Seek:
    case Kind::Ring:
    case Kind::Free: break;
    }
    return false;
}

// The caps of the pictures to come, and a ring of slots for them, made and sized here (the
// decoder may not make files of any size) and handed over; the slots of an earlier ring are
// let go as their buffers are.
bool DecoderFeed::takePictureCaps(const Message& message)
{
    if (!m_video.appsrc)
        return false; // pictures that were not asked for
    // A ring for each caps, and the pipeline still holding frames of kOldRings before it: caps
    // that change faster than the pictures are shown, which no movie does.
    if (m_ring)
        m_oldRings.push_back(m_ring);
    m_oldRings.erase(std::remove_if(m_oldRings.begin(), m_oldRings.end(),
                                    [](const std::weak_ptr<Ring>& ring) { return ring.expired(); }),
                     m_oldRings.end());
    if (m_oldRings.size() > std::size_t(kOldRings))
        return false;
    const PictureShape shape = message.shape();
    GstVideoInfo layout;
    if (!gst_video_info_set_format(&layout, GST_VIDEO_FORMAT_I420, guint(shape.width),
                                   guint(shape.height)) ||
        GST_VIDEO_INFO_SIZE(&layout) == 0 ||
        GST_VIDEO_INFO_SIZE(&layout) > std::size_t(kMaxFrameBytes))
        return false;
    const std::size_t frameBytes = GST_VIDEO_INFO_SIZE(&layout);
    const int slots = int(std::clamp<std::size_t>(kRingBytes / frameBytes, 2, kRingSlots));
    const std::size_t bytes = frameBytes * std::size_t(slots);
    const int fd = sealedMemory(bytes);
    void* mapped = fd >= 0 ? mmap(nullptr, bytes, PROT_READ, MAP_SHARED, fd, 0) : MAP_FAILED;
    if (mapped == MAP_FAILED) {
        if (fd >= 0)
            close(fd);
        fail("No memory for the pictures.");
        return true;
    }
    auto ring = std::make_shared<Ring>();
    ring->link = m_link;
    ring->number = ++m_rings;
    ring->base = static_cast<const std::uint8_t*>(mapped);
    ring->bytes = bytes;
    ring->slotBytes = frameBytes;
    {
        const std::lock_guard lock(m_link->lock);
        m_link->ring = ring->number;
        m_link->held.assign(std::size_t(slots), false);
    }
    m_ring = ring;
    m_pictureBytes = frameBytes;
    const bool sent = m_decoder->send(
        {Kind::Ring, std::uint32_t(slots), 0, std::int64_t(frameBytes), ring->number, {}}, fd);
    close(fd);
    if (!sent) {
        fail("The decoder ended before the file did.");
        return true;
    }
    GstCaps* caps = gst_caps_new_simple(
        "video/x-raw", "format", G_TYPE_STRING, "I420", "width", G_TYPE_INT, shape.width, "height",
        G_TYPE_INT, shape.height, "pixel-aspect-ratio", GST_TYPE_FRACTION, shape.aspectNumerator,
        shape.aspectDenominator, "framerate", GST_TYPE_FRACTION, shape.rateNumerator,
        shape.rateDenominator, nullptr);
    gst_app_src_set_caps(m_video.appsrc, caps);
    gst_caps_unref(caps);
    return true;
}

// A frame in a slot of the ring in use that the decoder owns, of the caps' size exactly.
bool DecoderFeed::takeFrame(const Message& message)
{
    if (!m_video.appsrc || !m_ring)
        return false;
    const FrameSlot slot = message.slot();
    {
        const std::lock_guard lock(m_link->lock);
        if (slot.ring != m_ring->number || message.code >= m_link->held.size() ||
            m_link->held[message.code] || slot.bytes != m_pictureBytes ||
            slot.bytes > m_ring->slotBytes)
            return false;
        m_link->held[message.code] = true;
    }
    const std::uint8_t* bytes = m_ring->base + std::size_t(message.code) * m_ring->slotBytes;
    GstBuffer* buffer = gst_buffer_new_wrapped_full(
        GST_MEMORY_FLAG_READONLY, const_cast<std::uint8_t*>(bytes), m_ring->slotBytes, 0,
        slot.bytes, new SlotHold{m_ring, message.code}, &letGo);
    GST_BUFFER_PTS(buffer) = message.a >= 0 ? GstClockTime(message.a) : GST_CLOCK_TIME_NONE;
    GST_BUFFER_DURATION(buffer) = message.b >= 0 ? GstClockTime(message.b) : GST_CLOCK_TIME_NONE;
    return deliver(m_video, message.epoch, buffer);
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

void DecoderFeed::postTags()
{
    GstAppSrc* appsrc = anySource();
    gst_element_post_message(GST_ELEMENT(appsrc),
                             gst_message_new_tag(GST_OBJECT(appsrc), gst_tag_list_copy(m_tags)));
}

void DecoderFeed::postError(const Message& error)
{
    GstAppSrc* appsrc = anySource();
    GError* raw = g_error_new_literal(quarkOf(ErrorDomain(error.code)), int(error.a),
                                      "The decoder could not decode the file.");
    const std::string detail = error.text();
    gst_element_post_message(GST_ELEMENT(appsrc),
                             gst_message_new_error(GST_OBJECT(appsrc), raw, detail.c_str()));
    g_error_free(raw);
}

void DecoderFeed::fail(const char* why)
{
    m_failed = true;
    {
        const std::lock_guard lock(m_link->lock);
        m_decoder->kill(kReapBoundMs);
    }
    GstAppSrc* appsrc = anySource();
    GError* raw = g_error_new_literal(GST_STREAM_ERROR, GST_STREAM_ERROR_DECODE, why);
    gst_element_post_message(GST_ELEMENT(appsrc),
                             gst_message_new_error(GST_OBJECT(appsrc), raw, nullptr));
    g_error_free(raw);
}
