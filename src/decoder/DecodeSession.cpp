#include "DecodeSession.h"

#include "media/decoder/BlockClock.h"

#include <glib-unix.h>
#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/audio/audio.h>
#include <gst/pbutils/pbutils.h>
#include <gst/video/video.h>

#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

using namespace decoderwire;

namespace {

// The raw layouts the player takes; audioconvert turns any other into one of them.
constexpr guint kReadBytes = 64 * 1024; // when the puller names no size
constexpr gsize kPageBytes = 4096;
constexpr int kVideoThreads = 4;

constexpr const char* kRawAudio =
    "audio/x-raw, format=(string){ S16LE, S32LE, F32LE, F64LE, S24LE, U8 }, "
    "layout=(string)interleaved";

std::optional<SampleFormat> sampleFormat(GstAudioFormat format)
{
    switch (format) {
    case GST_AUDIO_FORMAT_U8: return SampleFormat::U8;
    case GST_AUDIO_FORMAT_S16LE: return SampleFormat::S16LE;
    case GST_AUDIO_FORMAT_S24LE: return SampleFormat::S24LE;
    case GST_AUDIO_FORMAT_S32LE: return SampleFormat::S32LE;
    case GST_AUDIO_FORMAT_F32LE: return SampleFormat::F32LE;
    case GST_AUDIO_FORMAT_F64LE: return SampleFormat::F64LE;
    default: return std::nullopt;
    }
}

ErrorDomain domainOf(GQuark domain)
{
    if (domain == GST_CORE_ERROR)
        return ErrorDomain::Core;
    if (domain == GST_LIBRARY_ERROR)
        return ErrorDomain::Library;
    if (domain == GST_RESOURCE_ERROR)
        return ErrorDomain::Resource;
    if (domain == GST_STREAM_ERROR)
        return ErrorDomain::Stream;
    return ErrorDomain::Other;
}

std::vector<std::uint8_t> bytesOf(const char* text)
{
    const std::size_t length = text ? std::min(std::strlen(text), kMaxTextBytes) : 0;
    return {text, text + length};
}

GstElement* make(const char* factory)
{
    return gst_element_factory_make(factory, nullptr);
}

// The decoder of highest rank that takes these caps, as the player picks one.
GstElement* bestDecoder(const GstCaps* caps)
{
    GList* decoders = gst_element_factory_list_get_elements(GST_ELEMENT_FACTORY_TYPE_DECODER,
                                                            GST_RANK_MARGINAL);
    GList* taking = gst_element_factory_list_filter(decoders, caps, GST_PAD_SINK, FALSE);
    taking = g_list_sort(taking, gst_plugin_feature_rank_compare_func);
    GstElement* decoder = taking ? gst_element_factory_create(GST_ELEMENT_FACTORY(taking->data),
                                                              nullptr)
                                 : nullptr;
    gst_plugin_feature_list_free(taking);
    gst_plugin_feature_list_free(decoders);
    return decoder;
}

struct TagRow {
    const char* gstTag;
    TagKind kind;
};
constexpr std::array kTags{
    TagRow{GST_TAG_TITLE, TagKind::Title}, TagRow{GST_TAG_ARTIST, TagKind::Artist},
    TagRow{GST_TAG_ALBUM, TagKind::Album}, TagRow{GST_TAG_GENRE, TagKind::Genre},
    TagRow{GST_TAG_COMMENT, TagKind::Comment}};

} // namespace

DecodeSession::DecodeSession(int channel, int fileFd, std::uint32_t flags,
                             std::optional<OwnChain> chain)
    : m_channel(channel), m_file(fileFd), m_flags(flags), m_chain(std::move(chain))
{
}

DecodeSession::~DecodeSession()
{
    {
        const std::lock_guard lock(m_ringLock);
        m_stopping = true;
    }
    m_ringChanged.notify_all();
    if (m_pipeline) {
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        gst_object_unref(m_pipeline);
    }
    if (m_sentCaps)
        gst_caps_unref(m_sentCaps);
    if (m_pictureCaps)
        gst_caps_unref(m_pictureCaps);
    unmapRing();
    if (m_loop)
        g_main_loop_unref(m_loop);
}

int DecodeSession::run()
{
    m_pipeline = gst_pipeline_new(nullptr);
    GstElement* source = make("appsrc");
    if (!m_pipeline || !source)
        return 1;
    if (m_chain) {
        if (!buildOwnChain(source))
            return 1;
    } else {
        GstElement* decode = make("decodebin");
        if (!decode)
            return 1;
        attachFile(GST_APP_SRC(source));
        gst_bin_add_many(GST_BIN(m_pipeline), source, decode, nullptr);
        if (!gst_element_link(source, decode))
            return 1;
        g_signal_connect(decode, "pad-added", G_CALLBACK(onPadAdded), this);
        g_signal_connect(decode, "deep-element-added", G_CALLBACK(onElementAdded), this);
    }

    m_loop = g_main_loop_new(nullptr, FALSE);
    GstBus* bus = gst_element_get_bus(m_pipeline);
    gst_bus_add_watch(bus, onBus, this);
    gst_object_unref(bus);
    g_unix_fd_add(m_channel, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), onCommand, this);
    // As fast as the channel takes the samples: the player's sink keeps the time.
    gst_element_set_state(m_pipeline, GST_STATE_PLAYING);
    g_main_loop_run(m_loop);
    return 0;
}

// The file through pread() at any offset (pull mode too, as the demuxers like it). A read that
// fails is no end of the file: what lies before the failing part is read page by page, the
// player is told, and the stream ends there, so that the sound read before it still plays.
void DecodeSession::attachFile(GstAppSrc* source)
{
    struct stat about = {};
    m_fileSize = fstat(m_file, &about) == 0 ? std::uint64_t(about.st_size) : 0;
    if (m_chain) {
        // The sound's part alone, as far as the file holds it.
        m_dataOffset = std::min(m_chain->offset, m_fileSize);
        m_fileSize = std::min(m_chain->size, m_fileSize - m_dataOffset);
    }
    gst_app_src_set_stream_type(source, GST_APP_STREAM_TYPE_RANDOM_ACCESS);
    gst_app_src_set_size(source, gint64(m_fileSize));
    g_object_set(source, "format", GST_FORMAT_BYTES, nullptr);
    GstAppSrcCallbacks callbacks{};
    callbacks.need_data = &DecodeSession::onNeedData;
    callbacks.seek_data = &DecodeSession::onSeekData;
    gst_app_src_set_callbacks(source, &callbacks, this, nullptr);
}

gboolean DecodeSession::onSeekData(GstAppSrc*, guint64 offset, gpointer self)
{
    auto* session = static_cast<DecodeSession*>(self);
    if (session->m_chain && session->m_chain->blocks) {
        // The block that holds the wanted time; the samples before it in that block are cut
        // off after decoding, by the segment that the seek set.
        const std::uint64_t block = blockclock::blockAt(
            offset, int(session->m_chain->samplesPerBlock), int(session->m_chain->rate));
        if (block > session->blockCount())
            return FALSE;
        session->m_readAt = block;
        return TRUE;
    }
    if (offset > session->m_fileSize)
        return FALSE;
    session->m_readAt = offset;
    return TRUE;
}

void DecodeSession::onNeedData(GstAppSrc* source, guint length, gpointer self)
{
    auto* session = static_cast<DecodeSession*>(self);
    if (session->m_chain && session->m_chain->blocks) {
        session->pushBlock(source);
        return;
    }
    const std::uint64_t at = session->m_readAt;
    const std::uint64_t left = at < session->m_fileSize ? session->m_fileSize - at : 0;
    const gsize want = gsize(std::min<std::uint64_t>(length > 0 ? length : kReadBytes, left));
    if (want == 0) {
        gst_app_src_end_of_stream(source);
        return;
    }
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, want, nullptr);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_WRITE);
    gsize got = 0;
    int failure = 0;
    while (got < want) {
        // After a failure, page by page: the sound stops where the file stops being readable.
        const gsize ask = failure != 0 ? std::min<gsize>(kPageBytes, want - got) : want - got;
        const ssize_t read = pread(session->m_file, map.data + got, ask,
                                   off_t(session->m_dataOffset + at + got));
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0 && failure == 0 && ask > kPageBytes) {
            failure = errno;
            continue;
        }
        if (read <= 0) {
            if (read < 0)
                failure = errno;
            break;
        }
        got += gsize(read);
        if (failure != 0 && gsize(read) < ask)
            break;
    }
    gst_buffer_unmap(buffer, &map);
    const bool failed = failure != 0 && got < want;
    if (failed && !session->m_readFailed.exchange(true))
        session->send({Kind::ReadFailed, 0, 0, std::int64_t(session->m_dataOffset + at + got), 0,
                       bytesOf(g_strerror(failure))});
    if (got == 0) {
        gst_buffer_unref(buffer);
        gst_app_src_end_of_stream(source);
        return;
    }
    gst_buffer_set_size(buffer, gssize(got));
    GST_BUFFER_OFFSET(buffer) = at;
    session->m_readAt = at + got;
    gst_app_src_push_buffer(source, buffer);
    if (failed)
        gst_app_src_end_of_stream(source);
}

// The player's own chain for a file its probe read: headerless samples through rawaudioparse
// (and the µ-law or A-law decoder), or coded blocks one a buffer, stamped as the player's own
// file feed stamps them, to their decoder; then to the player as decodebin's sound would go.
bool DecodeSession::buildOwnChain(GstElement* source)
{
    const OwnChain& chain = *m_chain;
    gst_bin_add(GST_BIN(m_pipeline), source);
    GstElement* last = nullptr;
    if (!chain.blocks) {
        const bool pcm = chain.format == "pcm";
        GstElement* parse = make("rawaudioparse");
        GstElement* decode = pcm ? nullptr : make(chain.format == "mulaw" ? "mulawdec" : "alawdec");
        if (!parse || (!pcm && !decode))
            return false;
        g_object_set(parse, "use-sink-caps", FALSE, "sample-rate", int(chain.rate), "num-channels",
                     int(chain.channels), nullptr);
        gst_util_set_object_arg(G_OBJECT(parse), "format", chain.format.c_str());
        if (pcm)
            gst_util_set_object_arg(G_OBJECT(parse), "pcm-format", chain.pcmFormat.c_str());
        attachFile(GST_APP_SRC(source));
        gst_bin_add(GST_BIN(m_pipeline), parse);
        if (!gst_element_link(source, parse))
            return false;
        last = parse;
        if (decode) {
            gst_bin_add(GST_BIN(m_pipeline), decode);
            if (!gst_element_link(parse, decode))
                return false;
            last = decode;
        }
    } else {
        GstCaps* caps = gst_caps_new_simple(
            chain.media.c_str(), "block_align", G_TYPE_INT, int(chain.blockAlign), "rate",
            G_TYPE_INT, int(chain.rate), "channels", G_TYPE_INT, int(chain.channels), nullptr);
        if (!chain.layout.empty())
            gst_caps_set_simple(caps, "layout", G_TYPE_STRING, chain.layout.c_str(), nullptr);
        GstElement* decode = chain.decoder.empty() ? bestDecoder(caps)
                                                   : make(chain.decoder.c_str());
        if (!decode) {
            gst_caps_unref(caps);
            return false;
        }
        attachFile(GST_APP_SRC(source));
        // One block a buffer in time, as the player's own file feed does (FileFeed).
        gst_app_src_set_stream_type(GST_APP_SRC(source), GST_APP_STREAM_TYPE_SEEKABLE);
        g_object_set(source, "format", GST_FORMAT_TIME, nullptr);
        gst_app_src_set_caps(GST_APP_SRC(source), caps);
        gst_caps_unref(caps);
        gst_app_src_set_duration(
            GST_APP_SRC(source),
            blockclock::timeOf(blockCount(), int(chain.samplesPerBlock), int(chain.rate)));
        gst_bin_add(GST_BIN(m_pipeline), decode);
        if (!gst_element_link(source, decode))
            return false;
        last = decode;
    }
    m_audioStreams = 1;
    m_audioLinked = true;
    GstPad* out = gst_element_get_static_pad(last, "src");
    linkAudio(out);
    gst_object_unref(out);
    return true;
}

std::uint64_t DecodeSession::blockCount() const
{
    return m_chain && m_chain->blockAlign > 0 ? m_fileSize / std::uint64_t(m_chain->blockAlign) : 0;
}

// One whole block a buffer; a last block cut short holds no decodable sound, and a read that
// fails is told (once a seek) before the end.
void DecodeSession::pushBlock(GstAppSrc* source)
{
    const OwnChain& chain = *m_chain;
    const std::uint64_t block = m_readAt;
    const auto bytes = gsize(chain.blockAlign);
    if (block >= blockCount()) {
        gst_app_src_end_of_stream(source);
        return;
    }
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, bytes, nullptr);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_WRITE);
    const off_t at = off_t(m_dataOffset + block * bytes);
    gsize got = 0;
    int failure = 0;
    while (got < bytes) {
        const ssize_t read = pread(m_file, map.data + got, bytes - got, at + off_t(got));
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            failure = errno;
        if (read <= 0)
            break;
        got += gsize(read);
    }
    gst_buffer_unmap(buffer, &map);
    if (failure != 0 && !m_readFailed.exchange(true))
        send({Kind::ReadFailed, 0, 0, std::int64_t(at) + std::int64_t(got), 0,
              bytesOf(g_strerror(failure))});
    if (got != bytes) {
        gst_buffer_unref(buffer);
        gst_app_src_end_of_stream(source);
        return;
    }
    const auto spb = int(chain.samplesPerBlock);
    const auto rate = int(chain.rate);
    GST_BUFFER_PTS(buffer) = blockclock::timeOf(block, spb, rate);
    GST_BUFFER_DURATION(buffer) = blockclock::timeOf(block + 1, spb, rate) -
                                  blockclock::timeOf(block, spb, rate);
    GST_BUFFER_OFFSET(buffer) = block;
    m_readAt = block + 1;
    gst_app_src_push_buffer(source, buffer);
}

void DecodeSession::onElementAdded(GstBin*, GstBin*, GstElement* element, gpointer self)
{
    auto* session = static_cast<DecodeSession*>(self);
    GstElementFactory* factory = gst_element_get_factory(element);
    const gchar* name = factory ? gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)) : "";
    if ((session->m_flags & SearchSoundfont) && g_str_equal(name, "fluiddec"))
        g_object_set(element, "soundfont", nullptr, nullptr);
    // As the player's own pipelines have them: libav's video decoders take a thread (and the
    // frames of a picture in flight) for each core otherwise.
    if (g_str_has_prefix(name, "avdec_") &&
        g_object_class_find_property(G_OBJECT_GET_CLASS(element), "max-threads"))
        g_object_set(element, "max-threads", std::min(int(g_get_num_processors()), kVideoThreads),
                     nullptr);
}

// On a streaming thread: the first sound stream goes to the player, and the first stream of
// pictures where the player asked for them; every other stream into a sink that drops it.
void DecodeSession::onPadAdded(GstElement*, GstPad* pad, gpointer self)
{
    auto* session = static_cast<DecodeSession*>(self);
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    const gchar* name = gst_caps_get_size(caps) > 0
                            ? gst_structure_get_name(gst_caps_get_structure(caps, 0))
                            : "";
    const bool audio = g_str_has_prefix(name, "audio/");
    const bool video = g_str_has_prefix(name, "video/");
    gst_caps_unref(caps);
    if (audio)
        ++session->m_audioStreams;
    if (video)
        ++session->m_videoStreams;
    if (audio && !session->m_audioLinked) {
        session->m_audioLinked = true;
        session->linkAudio(pad);
        return;
    }
    if (video && (session->m_flags & Pictures) && !session->m_picturesLinked) {
        session->m_picturesLinked = true;
        session->linkPictures(pad);
        return;
    }
    session->drop(pad);
}

void DecodeSession::drop(GstPad* pad)
{
    GstElement* drop = make("fakesink");
    g_object_set(drop, "sync", FALSE, "async", FALSE, nullptr);
    gst_bin_add(GST_BIN(m_pipeline), drop);
    gst_element_sync_state_with_parent(drop);
    GstPad* into = gst_element_get_static_pad(drop, "sink");
    gst_pad_link(pad, into);
    gst_object_unref(into);
}

// The pictures turned as the file says (its orientation tag travels ahead of the first
// picture), so that the player gets them upright at the size they are shown, in the one layout
// that crosses: 8-bit I420, whatever the decoder gave (10-bit pictures too).
void DecodeSession::linkPictures(GstPad* pad)
{
    GstElement* convert = make("videoconvert");
    GstElement* planar = make("capsfilter");
    GstElement* turn = make("videoflip");
    GstElement* sink = make("appsink");
    if (!convert || !planar || !turn || !sink) {
        for (GstElement* element : {convert, planar, turn, sink}) {
            if (element)
                gst_object_unref(element);
        }
        drop(pad);
        return;
    }
    GstCaps* i420 = gst_caps_from_string("video/x-raw, format=(string)I420");
    g_object_set(planar, "caps", i420, nullptr);
    gst_util_set_object_arg(G_OBJECT(turn), "video-direction", "auto");
    g_object_set(sink, "sync", FALSE, "caps", i420, "max-buffers", 2, "emit-signals", TRUE,
                 "enable-last-sample", FALSE, nullptr);
    gst_caps_unref(i420);
    g_signal_connect(sink, "new-sample", G_CALLBACK(onPicture), this);
    g_signal_connect(sink, "eos", G_CALLBACK(onPicturesEnd), this);
    GstPad* sinkPad = gst_element_get_static_pad(sink, "sink");
    gst_pad_add_probe(
        sinkPad,
        GstPadProbeType(GST_PAD_PROBE_TYPE_EVENT_FLUSH | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
        onPictureFlush, this, nullptr);
    gst_object_unref(sinkPad);
    gst_bin_add_many(GST_BIN(m_pipeline), convert, planar, turn, sink, nullptr);
    gst_element_link_many(convert, planar, turn, sink, nullptr);
    for (GstElement* element : {sink, turn, planar, convert})
        gst_element_sync_state_with_parent(element);
    GstPad* into = gst_element_get_static_pad(convert, "sink");
    gst_pad_link(pad, into);
    gst_object_unref(into);
}

// A flush wakes a picture that waits for a slot (the seek that flushes waits for it), and what
// comes after it belongs to the seek. A file without sound has its tags here.
GstPadProbeReturn DecodeSession::onPictureFlush(GstPad*, GstPadProbeInfo* info, gpointer self)
{
    auto* session = static_cast<DecodeSession*>(self);
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_START ||
        GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_STOP) {
        {
            const std::lock_guard lock(session->m_ringLock);
            session->m_picturesFlushing = GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_START;
        }
        session->m_ringChanged.notify_all();
    }
    if (GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_STOP)
        session->m_epoch = session->m_pendingEpoch.load();
    if (GST_EVENT_TYPE(event) == GST_EVENT_TAG && !session->m_audioLinked) {
        GstTagList* tags = nullptr;
        gst_event_parse_tag(event, &tags);
        session->sendTags(tags);
    }
    return GST_PAD_PROBE_OK;
}

GstFlowReturn DecodeSession::onPicture(GstElement* sink, gpointer self)
{
    GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink));
    if (!sample)
        return GST_FLOW_EOS;
    auto* session = static_cast<DecodeSession*>(self);
    session->sendPicture(sample);
    gst_sample_unref(sample);
    const std::lock_guard lock(session->m_ringLock);
    return session->m_stopping ? GST_FLOW_FLUSHING : GST_FLOW_OK;
}

void DecodeSession::onPicturesEnd(GstElement*, gpointer self)
{
    auto* session = static_cast<DecodeSession*>(self);
    session->send({Kind::Eos, std::uint32_t(Stream::Pictures), session->m_epoch.load(), 0, 0, {}});
}

bool DecodeSession::sendPicture(GstSample* sample)
{
    tellStreams();
    GstCaps* caps = gst_sample_get_caps(sample);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (!caps || !buffer)
        return false;
    GstVideoInfo info;
    if (!gst_video_info_from_caps(&info, caps) ||
        GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_I420 ||
        GST_VIDEO_INFO_WIDTH(&info) > kMaxPictureSide ||
        GST_VIDEO_INFO_HEIGHT(&info) > kMaxPictureSide)
        return false;
    // The layout that crosses: the default one for the picture's size, as the player makes it.
    GstVideoInfo layout;
    gst_video_info_set_format(&layout, GST_VIDEO_FORMAT_I420, guint(GST_VIDEO_INFO_WIDTH(&info)),
                              guint(GST_VIDEO_INFO_HEIGHT(&info)));
    if (!m_pictureCaps || !gst_caps_is_equal(caps, m_pictureCaps)) {
        gst_caps_replace(&m_pictureCaps, caps);
        m_pictureBytes = GST_VIDEO_INFO_SIZE(&layout);
        const PictureShape shape{
            GST_VIDEO_INFO_WIDTH(&info),
            GST_VIDEO_INFO_HEIGHT(&info),
            std::clamp(GST_VIDEO_INFO_PAR_N(&info), 1, kMaxRatioTerm),
            std::clamp(GST_VIDEO_INFO_PAR_D(&info), 1, kMaxRatioTerm),
            std::clamp(GST_VIDEO_INFO_FPS_N(&info), 0, kMaxRatioTerm),
            std::clamp(GST_VIDEO_INFO_FPS_D(&info), 1, kMaxRatioTerm),
        };
        {
            const std::lock_guard lock(m_ringLock);
            ++m_ringsAsked;
        }
        send({Kind::PictureCaps, std::uint32_t(PictureFormat::I420), m_epoch.load(), 0, 0,
              payloadOf(shape)});
    }
    std::uint32_t ring = 0;
    const int slot = takeSlot(ring);
    if (slot < 0)
        return false;
    std::uint8_t* into = m_ring + std::size_t(slot) * m_slotBytes;
    GstBuffer* target = gst_buffer_new_wrapped_full(GstMemoryFlags(0), into, m_pictureBytes, 0,
                                                    m_pictureBytes, nullptr, nullptr);
    GstVideoFrame from;
    GstVideoFrame to;
    bool copied = false;
    if (gst_video_frame_map(&from, &info, buffer, GST_MAP_READ)) {
        if (gst_video_frame_map(&to, &layout, target, GST_MAP_WRITE)) {
            copied = gst_video_frame_copy(&to, &from);
            gst_video_frame_unmap(&to);
        }
        gst_video_frame_unmap(&from);
    }
    gst_buffer_unref(target);
    if (!copied) {
        const std::lock_guard lock(m_ringLock);
        m_slotFree[std::size_t(slot)] = true;
        return false;
    }
    const GstClockTime pts = GST_BUFFER_PTS(buffer);
    const GstClockTime duration = GST_BUFFER_DURATION(buffer);
    send({Kind::Frame, std::uint32_t(slot), m_epoch.load(),
          GST_CLOCK_TIME_IS_VALID(pts) ? std::int64_t(pts) : -1,
          GST_CLOCK_TIME_IS_VALID(duration) ? std::int64_t(duration) : -1,
          payloadOf(FrameSlot{std::uint32_t(m_pictureBytes), ring})});
    return true;
}

int DecodeSession::takeSlot(std::uint32_t& ring)
{
    std::unique_lock lock(m_ringLock);
    const auto freeSlot = [this] { return std::find(m_slotFree.begin(), m_slotFree.end(), true); };
    m_ringChanged.wait(lock, [&] {
        return m_stopping || m_picturesFlushing ||
               (m_ringsTaken == m_ringsAsked && (!m_haveRing || freeSlot() != m_slotFree.end()));
    });
    // A ring that did not map, or too small for the pictures, takes none.
    if (m_stopping || m_picturesFlushing || !m_haveRing || m_slotBytes < m_pictureBytes)
        return -1;
    const auto slot = freeSlot();
    *slot = false;
    ring = m_ringNumber;
    return int(slot - m_slotFree.begin());
}

// The player's ring for the caps told last: mapped whole, its slots all the decoder's.
void DecodeSession::receiveRing(int fd, const Message& ring)
{
    const std::size_t slotBytes = std::size_t(ring.a);
    const std::size_t bytes = slotBytes * ring.code;
    struct stat about = {};
    void* mapped = MAP_FAILED;
    if (fstat(fd, &about) == 0 && std::uint64_t(about.st_size) >= bytes)
        mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    {
        const std::lock_guard lock(m_ringLock);
        unmapRing();
        if (mapped != MAP_FAILED) {
            m_ring = static_cast<std::uint8_t*>(mapped);
            m_ringBytes = bytes;
            m_slotBytes = slotBytes;
            m_slotFree.assign(ring.code, true);
        }
        m_haveRing = mapped != MAP_FAILED;
        m_ringNumber = std::uint32_t(ring.b);
        ++m_ringsTaken;
    }
    m_ringChanged.notify_all();
}

void DecodeSession::freeSlot(const Message& free)
{
    {
        const std::lock_guard lock(m_ringLock);
        if (std::uint32_t(free.b) != m_ringNumber || free.code >= m_slotFree.size())
            return;
        m_slotFree[free.code] = true;
    }
    m_ringChanged.notify_all();
}

void DecodeSession::unmapRing()
{
    if (m_ring)
        munmap(m_ring, m_ringBytes);
    m_ring = nullptr;
    m_ringBytes = 0;
    m_slotBytes = 0;
    m_slotFree.clear();
}

void DecodeSession::linkAudio(GstPad* pad)
{
    GstElement* convert = make("audioconvert");
    GstElement* sink = make("appsink");
    GstCaps* raw = gst_caps_from_string(kRawAudio);
    g_object_set(sink, "sync", FALSE, "caps", raw, "max-buffers", 4, "emit-signals", TRUE, nullptr);
    gst_caps_unref(raw);
    g_signal_connect(sink, "new-sample", G_CALLBACK(onSample), this);
    g_signal_connect(sink, "eos", G_CALLBACK(onEos), this);
    GstPad* sinkPad = gst_element_get_static_pad(sink, "sink");
    gst_pad_add_probe(
        sinkPad,
        GstPadProbeType(GST_PAD_PROBE_TYPE_EVENT_FLUSH | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
        onStreamEvent, this, nullptr);
    gst_object_unref(sinkPad);
    gst_bin_add_many(GST_BIN(m_pipeline), convert, sink, nullptr);
    gst_element_link(convert, sink);
    gst_element_sync_state_with_parent(sink);
    gst_element_sync_state_with_parent(convert);
    GstPad* into = gst_element_get_static_pad(convert, "sink");
    gst_pad_link(pad, into);
    gst_object_unref(into);
}

// In the stream's order: what comes after a seek's flush belongs to that seek, and the tags go
// before the samples that follow them (and before the end).
GstPadProbeReturn DecodeSession::onStreamEvent(GstPad*, GstPadProbeInfo* info, gpointer self)
{
    auto* session = static_cast<DecodeSession*>(self);
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_STOP)
        session->m_epoch = session->m_pendingEpoch.load();
    if (GST_EVENT_TYPE(event) == GST_EVENT_TAG) {
        GstTagList* tags = nullptr;
        gst_event_parse_tag(event, &tags);
        session->sendTags(tags);
    }
    return GST_PAD_PROBE_OK;
}

GstFlowReturn DecodeSession::onSample(GstElement* sink, gpointer self)
{
    GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink));
    if (!sample)
        return GST_FLOW_EOS;
    static_cast<DecodeSession*>(self)->sendSample(sample);
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

void DecodeSession::onEos(GstElement*, gpointer self)
{
    auto* session = static_cast<DecodeSession*>(self);
    session->send({Kind::Eos, std::uint32_t(Stream::Sound), session->m_epoch.load(), 0, 0, {}});
}

void DecodeSession::sendSample(GstSample* sample)
{
    // Before the first samples, so that the player has the streams and the length before the
    // end of even the shortest file.
    tellStreams();
    GstCaps* caps = gst_sample_get_caps(sample);
    if (caps && (!m_sentCaps || !gst_caps_is_equal(caps, m_sentCaps))) {
        GstAudioInfo info;
        if (!gst_audio_info_from_caps(&info, caps))
            return;
        const std::optional<SampleFormat> format = sampleFormat(GST_AUDIO_INFO_FORMAT(&info));
        if (!format || info.rate <= 0 || info.channels <= 0)
            return;
        gst_caps_replace(&m_sentCaps, caps);
        m_frameBytes = GST_AUDIO_INFO_BPF(&info);
        m_rate = info.rate;
        send({Kind::AudioCaps,
              std::uint32_t(*format),
              m_epoch.load(),
              info.rate,
              info.channels,
              {}});
    }
    if (m_frameBytes <= 0)
        return;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (!buffer || !gst_buffer_map(buffer, &map, GST_MAP_READ))
        return;
    const GstClockTime pts = GST_BUFFER_PTS(buffer);
    // Whole frames in blocks that fit a datagram, each stamped with its own time.
    const std::size_t block = kMaxAudioBytes - kMaxAudioBytes % std::size_t(m_frameBytes);
    for (std::size_t at = 0; at < map.size; at += block) {
        const std::size_t bytes = std::min(block, map.size - at);
        const guint64 framesBefore = at / std::size_t(m_frameBytes);
        const std::int64_t stamp = GST_CLOCK_TIME_IS_VALID(pts)
                                       ? std::int64_t(pts + gst_util_uint64_scale(framesBefore,
                                                                                  GST_SECOND,
                                                                                  guint64(m_rate)))
                                       : -1;
        const std::int64_t length = std::int64_t(
            gst_util_uint64_scale(bytes / std::size_t(m_frameBytes), GST_SECOND, guint64(m_rate)));
        send({Kind::Audio, 0, m_epoch.load(), stamp, length,
              std::vector<std::uint8_t>(map.data + at, map.data + at + bytes)});
    }
    gst_buffer_unmap(buffer, &map);
}

// Once, from whichever comes first: the first samples, or the preroll of a file without sound.
// decodebin has made every pad by then. The other of the two waits until it is told: samples
// sent past a telling still under way could reach the player, to the file's end, before it.
void DecodeSession::tellStreams()
{
    const std::lock_guard<std::mutex> telling(m_telling);
    if (m_toldStreams)
        return;
    m_toldStreams = true;
    send({Kind::Streams,
          seekable() ? std::uint32_t(Seekable) : 0,
          0,
          std::min(m_audioStreams.load(), int(kMaxStreams)),
          std::min(m_videoStreams.load(), int(kMaxStreams)),
          {}});
    sendLength();
}

// Whether the stream that goes to the player can be moved in time, as its demuxer or parser
// says (a synthesised song cannot).
bool DecodeSession::seekable() const
{
    GstQuery* query = gst_query_new_seeking(GST_FORMAT_TIME);
    gboolean can = FALSE;
    if (gst_element_query(m_pipeline, query))
        gst_query_parse_seeking(query, nullptr, &can, nullptr, nullptr);
    gst_query_unref(query);
    return can != FALSE;
}

void DecodeSession::sendLength()
{
    gint64 duration = -1;
    if (!gst_element_query_duration(m_pipeline, GST_FORMAT_TIME, &duration))
        duration = -1;
    m_sentLength = std::max<gint64>(-1, duration);
    send({Kind::Duration, 0, m_epoch.load(), m_sentLength.load(), 0, {}});
}

void DecodeSession::sendError(GstMessage* message)
{
    GError* error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    Message out{Kind::Error,
                std::uint32_t(domainOf(error->domain)),
                m_epoch.load(),
                std::clamp<std::int64_t>(error->code, -1, 1 << 16),
                m_missingPlugin ? 1 : 0,
                std::vector<std::uint8_t>(m_missing.begin(), m_missing.end())};
    g_error_free(error);
    send(out);
}

// What was missing, by its media type (as the player tells a synthesiser without a soundfont
// from a missing decoder) and the name GStreamer gives it, before the error that follows.
void DecodeSession::sendMissing(GstMessage* message)
{
    const GValue* detail = gst_structure_get_value(gst_message_get_structure(message), "detail");
    const GstCaps* caps = detail && GST_VALUE_HOLDS_CAPS(detail) ? gst_value_get_caps(detail)
                                                                 : nullptr;
    const char* type = caps && gst_caps_get_size(caps) > 0
                           ? gst_structure_get_name(gst_caps_get_structure(caps, 0))
                           : "application/octet-stream";
    gchar* name = gst_missing_plugin_message_get_description(message);
    std::string text = std::string(type) + "\n" + (name ? name : "");
    g_free(name);
    text.resize(std::min(text.size(), kMaxTextBytes));
    send({Kind::Missing, 0, 0, 0, 0, std::vector<std::uint8_t>(text.begin(), text.end())});
}

void DecodeSession::sendTags(GstTagList* tags)
{
    for (const TagRow& row : kTags) {
        const guint values = std::min<guint>(gst_tag_list_get_tag_size(tags, row.gstTag),
                                             guint(kMaxTagValues));
        for (guint index = 0; index < values; ++index) {
            const gchar* text = nullptr;
            if (gst_tag_list_peek_string_index(tags, row.gstTag, index, &text) && text)
                send({Kind::Tag, std::uint32_t(row.kind), 0, index, 0, bytesOf(text)});
        }
    }
    GDate* date = nullptr;
    if (gst_tag_list_get_date(tags, GST_TAG_DATE, &date) && date) {
        std::array<char, 16> year{};
        std::snprintf(year.data(), year.size(), "%04d", int(g_date_get_year(date)));
        send({Kind::Tag, std::uint32_t(TagKind::Date), 0, 0, 0, bytesOf(year.data())});
        g_date_free(date);
    }
    guint bitrate = 0;
    if ((gst_tag_list_get_uint(tags, GST_TAG_BITRATE, &bitrate) ||
         gst_tag_list_get_uint(tags, GST_TAG_NOMINAL_BITRATE, &bitrate)) &&
        bitrate > 0)
        send({Kind::Bitrate, 0, 0, std::int64_t(bitrate), 0, {}});
    if (!m_coverSent)
        sendCover(tags);
}

// The file's picture, or its preview where it has none, once, in parts that fit a datagram.
void DecodeSession::sendCover(GstTagList* tags)
{
    for (const char* name : {GST_TAG_IMAGE, GST_TAG_PREVIEW_IMAGE}) {
        GstSample* sample = nullptr;
        if (!gst_tag_list_get_sample_index(tags, name, 0, &sample))
            continue;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        GstMapInfo map;
        const bool mapped = buffer && gst_buffer_map(buffer, &map, GST_MAP_READ);
        if (mapped && map.size > 0 && map.size <= std::size_t(kMaxCoverBytes)) {
            m_coverSent = true;
            for (std::size_t at = 0; at < map.size; at += kMaxAudioBytes) {
                const std::size_t bytes = std::min(kMaxAudioBytes, map.size - at);
                send({Kind::Cover, 0, 0, std::int64_t(map.size), std::int64_t(at),
                      std::vector<std::uint8_t>(map.data + at, map.data + at + bytes)});
            }
        }
        if (mapped)
            gst_buffer_unmap(buffer, &map);
        gst_sample_unref(sample);
        if (m_coverSent)
            return;
    }
}

gboolean DecodeSession::onBus(GstBus*, GstMessage* message, gpointer self)
{
    auto* session = static_cast<DecodeSession*>(self);
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR: session->sendError(message); break;
    case GST_MESSAGE_ELEMENT:
        if (gst_is_missing_plugin_message(message)) {
            session->m_missingPlugin = true;
            session->sendMissing(message);
            gchar* what = gst_missing_plugin_message_get_description(message);
            if (what && session->m_missing.empty())
                session->m_missing.assign(what, std::min(std::strlen(what), kMaxTextBytes));
            g_free(what);
        }
        break;
    case GST_MESSAGE_ASYNC_DONE:
        if (!session->m_prerolled) {
            session->m_prerolled = true;
            if (session->m_seekTo >= 0)
                session->seek();
            session->tellStreams();
            // A parser that estimates the length from the bit rate knows it only once it has
            // read a little: a length that was not known at the first samples may be now.
            if (session->m_sentLength < 0)
                session->sendLength();
        }
        break;
    case GST_MESSAGE_DURATION_CHANGED:
        if (session->m_prerolled)
            session->sendLength();
        break;
    default: break;
    }
    return TRUE;
}

gboolean DecodeSession::onCommand(gint fd, GIOCondition condition, gpointer self)
{
    auto* session = static_cast<DecodeSession*>(self);
    std::array<std::uint8_t, kHeaderBytes + 1> datagram{};
    int passed = -1;
    const long got = (condition & G_IO_IN) ? receive(fd, datagram, passed) : 0;
    if (got < 0 && (errno == EINTR || errno == EAGAIN))
        return TRUE;
    const std::optional<Message> command = got > 0 ? decode({datagram.data(), std::size_t(got)})
                                                   : std::nullopt;
    const bool ring = command && command->kind == Kind::Ring && passed >= 0;
    if (!ring && passed >= 0)
        close(passed);
    if (!command || (command->kind != Kind::Seek && command->kind != Kind::Free && !ring)) {
        // The player closed its end, or sent what it never sends: nothing more to do.
        g_main_loop_quit(session->m_loop);
        return FALSE;
    }
    if (ring) {
        session->receiveRing(passed, *command);
        return TRUE;
    }
    if (command->kind == Kind::Free) {
        session->freeSlot(*command);
        return TRUE;
    }
    session->m_pendingEpoch = command->epoch;
    session->m_seekTo = command->a;
    // A pipeline that has not prerolled cannot seek yet: it does once it has.
    if (session->m_prerolled)
        session->seek();
    return TRUE;
}

void DecodeSession::seek()
{
    // Reads start afresh from the new place: one that fails there is told again.
    m_readFailed = false;
    gst_element_seek_simple(m_pipeline, GST_FORMAT_TIME,
                            GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), m_seekTo);
    m_seekTo = -1;
}

void DecodeSession::send(const Message& message)
{
    const std::vector<std::uint8_t> datagram = encode(message);
    const std::lock_guard lock(m_sending);
    for (;;) {
        const ssize_t sent = ::send(m_channel, datagram.data(), datagram.size(), MSG_NOSIGNAL);
        if (sent == ssize_t(datagram.size()))
            return;
        if (sent < 0 && errno == EINTR)
            continue;
        // The player is gone (or will never read again): nothing left to decode for.
        _exit(0);
    }
}
