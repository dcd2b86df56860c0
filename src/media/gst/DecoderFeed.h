// Plays what a decoder process decodes: an appsrc in time format whose caps, length, tags,
// samples and end come over the decoder's channel, and whose seeks go back over it. What the
// decoder says goes on the bus as the pipeline's own words would (its errors by their domain
// and code, its tags), so the device reads them as it reads any pipeline's.
//
// A decoder that ends, says what no decoder says, or stays silent for spinBoundMs while it keeps
// a processor busy is a damaged file: a stream error (decode) from the source. Until its first
// samples the bound is prepareBoundMs: before it sends any, a decoder may rightly work for a
// while in silence (a MIDI synthesiser loads its soundfont, seconds on a slow machine), and it
// stays below the open's own budget, so that a decoder that spins from the start is still a
// damaged file rather than an open that timed out. One that is
// silent without using the processor waits as a read in the player's own process would (a share
// that hangs), and the source stops waiting the moment it is flushed (a seek, the end of the
// pipeline). The decoder is killed when the appsrc goes.
//
// A movie's pictures come as raw I420 frames, upright at their shown size, in a ring of slots of
// a memfd the feed makes for each caps the decoder tells (sealed, so that the decoder can
// neither shrink nor grow it) and maps read-only. Each frame is the bytes of its slot wrapped
// in a GstBuffer, no copy; when GStreamer lets go of the buffer the slot goes back to the
// decoder (Free), which waits for one before it decodes further. A frame that names a slot out
// of the ring, one the player still holds, or more bytes than a slot has, is what no decoder
// sends: a damaged file, as above.
//
// Sound and pictures come over one channel to two appsrcs: whichever appsrc wants data reads,
// and hands what it reads to either (neither push blocks), so that a sink that has prerolled
// and holds its first buffer never keeps the other from its own. A seek of the pipeline seeks
// each appsrc: the second to seek to the same place joins the first's epoch, and what came for
// it from that epoch before its own flush waits for it instead of being flushed.
#pragma once

#include "media/decoder/DecoderProcess.h"

#include <gst/app/gstappsrc.h>

#include <atomic>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The streams the decoder found, as it tells them before its first samples (-1 until then);
// shared with whoever asks them of the session.
struct DecoderStreams {
    std::atomic<int> audio{-1};
    std::atomic<int> video{-1};
    std::atomic<int> seekable{-1}; // 1 when the decoder can move in time
};

class DecoderFeed {
public:
    static constexpr int kSpinBoundMs = 1000;
    static constexpr int kPrepareBoundMs = 3500;
    // Frames in flight at most, and the ring's bytes at most (fewer slots for huge pictures,
    // never fewer than two).
    static constexpr int kRingSlots = 8;
    static constexpr std::size_t kRingBytes = std::size_t{192} << 20;
    // Rings that the pipeline may still hold frames of, beside the one in use (a caps change
    // lets the last one go as its frames are shown).
    static constexpr int kOldRings = 2;
    // Sound that one stream's read may give the other beyond what its sink has taken: a
    // decoder sends its sound with its pictures, never minutes of it ahead of them.
    static constexpr std::size_t kSoundAheadBytes = std::size_t{64} << 20;

    // The decoder has said Ready and has the file; the appsrc owns it from then on. The
    // decoder's sound goes to the appsrc, its pictures nowhere.
    static void attach(GstAppSrc* appsrc, std::unique_ptr<DecoderProcess> decoder,
                       int spinBoundMs = kSpinBoundMs, int prepareBoundMs = kPrepareBoundMs,
                       std::shared_ptr<DecoderStreams> streams = {});
    // Sound to audio and pictures to video, either of which may be null (a file without sound;
    // pictures that are not wanted, for which the decoder is opened without the Pictures
    // flag: it drops them, and still counts their streams). Where the file has no stream of a
    // kind, its appsrc ends as soon as the decoder says so. The two own the decoder together.
    static void attach(GstAppSrc* audio, GstAppSrc* video, std::unique_ptr<DecoderProcess> decoder,
                       int spinBoundMs = kSpinBoundMs, int prepareBoundMs = kPrepareBoundMs,
                       std::shared_ptr<DecoderStreams> streams = {});

    // The picture as it is to be shown, from the caps of a video appsrc the feed gave them to:
    // its pixel aspect ratio applied (wide pixels widen it, tall ones heighten it), already turned
    // as the file says; nothing before the decoder told them.
    struct ShownSize {
        int width = 0;
        int height = 0;
    };
    static std::optional<ShownSize> shownSize(GstAppSrc* video);
    // The frames that the pipeline holds now (slots not the decoder's), of the ring in use; -1
    // for an appsrc without a feed of pictures.
    static int framesHeld(GstAppSrc* video);

    ~DecoderFeed();
    DecoderFeed(const DecoderFeed&) = delete;
    DecoderFeed& operator=(const DecoderFeed&) = delete;

    struct Link;
    struct Ring;

private:
    // One appsrc and what the other's reads held for it.
    struct Stream {
        DecoderFeed* feed = nullptr;
        GstAppSrc* appsrc = nullptr;
        std::uint32_t epoch = 0;
        std::deque<GstBuffer*> held; // of a newer epoch than the stream's, until it seeks there
        bool heldEnd = false;
        bool ended = false;
        bool pushed = false; // by the read under way
    };

    DecoderFeed(std::unique_ptr<DecoderProcess> decoder, int spinBoundMs, int prepareBoundMs,
                std::shared_ptr<DecoderStreams> streams);
    static void connect(DecoderFeed* feed, Stream& stream, GstAppSrc* appsrc);

    // Reads the channel until a buffer or the end was pushed to the stream, the stream's source
    // is flushed, or the decoder failed.
    void feed(Stream& stream);
    // false when the message breaks the stream's rules (samples before their caps, or not in
    // whole frames; pictures that were not asked for, or that do not fit the ring).
    bool take(decoderwire::Message& message);
    bool takePictureCaps(const decoderwire::Message& caps);
    bool takeFrame(const decoderwire::Message& frame);
    // A buffer or the end (buffer null) of the given epoch, to the stream, held, or dropped;
    // false when the stream has far more waiting than any decoder sends ahead.
    bool deliver(Stream& stream, std::uint32_t epoch, GstBuffer* buffer);
    void end(Stream& stream);
    void dropHeld(Stream& stream);
    GstAppSrc* anySource() const;
    void fail(const char* why);
    void takeTag(const decoderwire::Message& tag);
    void postTags();
    void postError(const decoderwire::Message& error);

    static void needData(GstAppSrc* appsrc, guint length, gpointer self);
    static gboolean seekData(GstAppSrc* appsrc, guint64 offset, gpointer self);
    static void destroy(gpointer self);

    std::unique_ptr<DecoderProcess> m_decoder;
    std::shared_ptr<Link> m_link;
    std::shared_ptr<Ring> m_ring;
    std::vector<std::weak_ptr<Ring>> m_oldRings;
    int m_spinBoundMs;
    int m_prepareBoundMs;
    // Reading the channel, the streams, the epochs: one at a time.
    std::mutex m_reading;
    Stream m_audio;
    Stream m_video;
    int m_owners = 0;
    std::uint32_t m_epoch = 0;
    std::int64_t m_lastSeek = -1;
    std::atomic<bool> m_failed{false};
    std::atomic<bool> m_started{false};
    int m_frameBytes = 0;
    std::size_t m_pictureBytes = 0;
    std::uint32_t m_rings = 0;
    GstTagList* m_tags;
    std::vector<std::uint8_t> m_cover;
    bool m_coverTaken = false;
    std::shared_ptr<DecoderStreams> m_streams;
};
