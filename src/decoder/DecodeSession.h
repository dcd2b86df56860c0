// The decoder's one file: its bytes through GStreamer's demuxers and decoders into raw samples,
// which go to the player over the channel with the file's streams, length, tags, end and
// errors. The player's seeks come back over the same channel. Runs until the player closes its
// end; nothing here is trusted to the player but what DecoderWire lets through.
#pragma once

#include "media/decoder/DecoderWire.h"

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

class DecodeSession {
public:
    // With a chain, the file's sound is played through it instead of decodebin.
    DecodeSession(int channel, int fileFd, std::uint32_t flags,
                  std::optional<decoderwire::OwnChain> chain = std::nullopt);
    ~DecodeSession();
    DecodeSession(const DecodeSession&) = delete;
    DecodeSession& operator=(const DecodeSession&) = delete;

    // 0 when the player closed the channel, non-zero when the pipeline could not be made.
    int run();

private:
    static void onNeedData(GstAppSrc* source, guint length, gpointer self);
    static gboolean onSeekData(GstAppSrc* source, guint64 offset, gpointer self);
    static void onPadAdded(GstElement* decodebin, GstPad* pad, gpointer self);
    static void onElementAdded(GstBin* bin, GstBin* sub, GstElement* element, gpointer self);
    static GstFlowReturn onSample(GstElement* sink, gpointer self);
    static GstFlowReturn onPicture(GstElement* sink, gpointer self);
    static void onEos(GstElement* sink, gpointer self);
    static void onPicturesEnd(GstElement* sink, gpointer self);
    static GstPadProbeReturn onPictureFlush(GstPad* pad, GstPadProbeInfo* info, gpointer self);
    static GstPadProbeReturn onStreamEvent(GstPad* pad, GstPadProbeInfo* info, gpointer self);
    static gboolean onBus(GstBus* bus, GstMessage* message, gpointer self);
    static gboolean onCommand(gint fd, GIOCondition condition, gpointer self);

    void attachFile(GstAppSrc* source);
    bool buildOwnChain(GstElement* source);
    void pushBlock(GstAppSrc* source);
    std::uint64_t blockCount() const;
    void linkAudio(GstPad* pad);
    void linkPictures(GstPad* pad);
    void drop(GstPad* pad);
    // false when the picture was not sent: a flush or the end came while it waited.
    bool sendPicture(GstSample* sample);
    // Waits (on the player's Ring and Free, never a timer) for the ring of the caps last told
    // and a free slot in it; -1 when a flush or the end came first.
    int takeSlot(std::uint32_t& ring);
    void receiveRing(int fd, const decoderwire::Message& ring);
    void freeSlot(const decoderwire::Message& free);
    void unmapRing();
    void sendSample(GstSample* sample);
    void sendError(GstMessage* message);
    void sendMissing(GstMessage* message);
    void sendTags(GstTagList* tags);
    void sendCover(GstTagList* tags);
    void tellStreams();
    void sendLength();
    bool seekable() const;
    void seek();
    // Whole or not at all; a player that went away ends the decoder.
    void send(const decoderwire::Message& message);

    int m_channel;
    int m_file;
    std::uint32_t m_flags;
    GstElement* m_pipeline = nullptr;
    GMainLoop* m_loop = nullptr;
    std::mutex m_sending;
    std::atomic<std::uint32_t> m_epoch{0};
    std::atomic<std::uint32_t> m_pendingEpoch{0};
    std::atomic<int> m_audioStreams{0};
    std::atomic<int> m_videoStreams{0};
    std::mutex m_telling; // the second to tell the streams waits until the first has
    bool m_toldStreams = false;
    std::atomic<std::int64_t> m_sentLength{-1}; // the length last told, -1 when not known
    bool m_audioLinked = false;
    bool m_picturesLinked = false;
    bool m_prerolled = false;
    gint64 m_seekTo = -1;
    bool m_missingPlugin = false;
    bool m_coverSent = false;
    std::optional<decoderwire::OwnChain> m_chain;
    // The bytes the source serves: the whole file, or the sound's part of it for a chain.
    std::uint64_t m_dataOffset = 0;
    std::uint64_t m_fileSize = 0; // of what the source serves
    // Blocks: the next block to push (m_readAt).
    std::atomic<std::uint64_t> m_readAt{0};
    std::atomic<bool> m_readFailed{false};
    std::string m_missing;
    // The caps last told to the player, from the streaming thread alone.
    GstCaps* m_sentCaps = nullptr;
    int m_frameBytes = 0;
    int m_rate = 0;

    // The pictures' ring, as the player made it: under m_ringLock, woken by each Ring and Free,
    // a flush and the end.
    std::mutex m_ringLock;
    std::condition_variable m_ringChanged;
    std::uint8_t* m_ring = nullptr;
    std::size_t m_ringBytes = 0;
    std::size_t m_slotBytes = 0;
    std::uint32_t m_ringNumber = 0;
    bool m_haveRing = false;
    std::uint32_t m_ringsAsked = 0; // PictureCaps told; each is answered by a ring
    std::uint32_t m_ringsTaken = 0;
    std::vector<bool> m_slotFree;
    bool m_picturesFlushing = false;
    bool m_stopping = false;
    // From the pictures' streaming thread alone.
    GstCaps* m_pictureCaps = nullptr;
    std::size_t m_pictureBytes = 0;
};
