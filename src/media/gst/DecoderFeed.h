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
#pragma once

#include "media/decoder/DecoderProcess.h"

#include <gst/app/gstappsrc.h>

#include <atomic>
#include <memory>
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

    // The decoder has said Ready and has the file; the appsrc owns it from then on.
    static void attach(GstAppSrc* appsrc, std::unique_ptr<DecoderProcess> decoder,
                       int spinBoundMs = kSpinBoundMs, int prepareBoundMs = kPrepareBoundMs,
                       std::shared_ptr<DecoderStreams> streams = {});

    ~DecoderFeed();
    DecoderFeed(const DecoderFeed&) = delete;
    DecoderFeed& operator=(const DecoderFeed&) = delete;

private:
    DecoderFeed(std::unique_ptr<DecoderProcess> decoder, int spinBoundMs, int prepareBoundMs,
                std::shared_ptr<DecoderStreams> streams);

    // Reads the channel until a buffer or the end was pushed, the source is flushed, or the
    // decoder failed.
    void feed(GstAppSrc* appsrc);
    // false when the message breaks the stream's rules (samples before their caps, or not in
    // whole frames).
    bool take(GstAppSrc* appsrc, decoderwire::Message& message, bool& pushed);
    void fail(GstAppSrc* appsrc, const char* why);
    void takeTag(const decoderwire::Message& tag);
    void postTags(GstAppSrc* appsrc);
    void postError(GstAppSrc* appsrc, const decoderwire::Message& error);

    static void needData(GstAppSrc* appsrc, guint length, gpointer self);
    static gboolean seekData(GstAppSrc* appsrc, guint64 offset, gpointer self);
    static void destroy(gpointer self);

    std::unique_ptr<DecoderProcess> m_decoder;
    int m_spinBoundMs;
    int m_prepareBoundMs;
    std::atomic<std::uint32_t> m_epoch{0};
    std::atomic<bool> m_failed{false};
    std::atomic<bool> m_started{false};
    int m_frameBytes = 0;
    GstTagList* m_tags;
    std::vector<std::uint8_t> m_cover;
    bool m_coverTaken = false;
    std::shared_ptr<DecoderStreams> m_streams;
};
