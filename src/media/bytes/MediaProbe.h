// The one look at a file that an open takes: the checks that deserve plainer words than the
// pipeline's (missing, a folder, a FIFO, unreadable, empty), then one open of the file and the
// reads that its plan needs (the head; for an MP3 the windows its length needs; a MIDI song's
// chunk heads, and the song whole where it is rewritten or timed). The file stays open in the plan for the player's own chains, which read from it.
// Every read is bounded in size; in time, the probe is bounded by the device, which runs it on
// a worker (BoundedStep): a read on a share that stopped answering blocks that worker, never
// the window. What it must know of GStreamer comes in as ProbeFacts; what went wrong goes out
// as a Failure, which the device turns into its result code and text.
#pragma once

#include "media/base/MciResults.h"
#include "media/bytes/MediaPlan.h"
#include "media/bytes/ProbeFacts.h"

#include <QByteArray>
#include <QString>

class MediaProbe {
public:
    struct Result {
        Failure failure = Failure::None; // None: the plan is made, the file may play
        QString codec;                   // MissingDecoder: the codec's name and number
        MediaPlan plan;
    };

    // The head read of every file: chunks in front of a WAV's data (LIST/INFO, a picture)
    // rarely come near this.
    static constexpr qint64 kHeadBytes = qint64{256} * 1024;
    // MIDI songs are kilobytes; a larger "song" plays as it is.
    static constexpr qint64 kLargestSong = qint64{16} * 1024 * 1024;
    // Headerless PCM (.RAW): 44.1 kHz, 16-bit signed little-endian, stereo.
    static constexpr int kRawRate = 44100;
    static constexpr int kRawChannels = 2;
    static constexpr int kRawBytesPerSecond = kRawRate * kRawChannels * 2;

    static Result probe(const QString& path, const ProbeFacts& facts);
    static bool isRawFile(const QString& path);

private:
    static Failure checkPath(const QString& path);
    static void planRaw(qint64 size, MediaPlan& plan);
    static bool planWav(const QByteArray& head, qint64 size, const ProbeFacts& facts,
                        Result& result);
    static void planMidi(const QByteArray& head, qint64 size, const ProbeFacts& facts,
                         MediaPlan& plan);
    // A MIDI song whose header or track chunk runs past the file's end is damaged, and goes
    // no further: GStreamer's MIDI parser would read past its buffer. So is one whose track
    // holds a system message, on which that parser spins.
    static bool midiDamagedForParser(const FileDescriptor& file, qint64 size);
    static bool isVideoContainer(const QByteArray& head);
    static void planMpegLength(qint64 size, MediaPlan& plan);
};
