// The device's rules for the length and the position of the open file, apart from GStreamer:
// it is told what the probe found in the file and what GStreamer reads now, and answers what
// the device reports. Milliseconds throughout.
// - The length: the probe's where it found one (0 is a file shorter than a millisecond), else
//   GStreamer's duration, else the estimate from the bit rate; GStreamer's "not known" is 0.
// - The position: GStreamer's reading, the last one while it has none or reads less (it goes
//   back only where the device moved it: a seek, a rewind), never past a length that is known,
//   the length itself once playback reached the end (where no length is known, the last
//   reading).
// - After a failure the pipeline may have let go of the file: the last readings stand.
#pragma once

#include <QtGlobal>

#include <optional>

class PlaybackTimes {
public:
    PlaybackTimes() = default;
    // probedMs: -1 when the probe found no length; estimateMs: 0 when there is none.
    PlaybackTimes(qint64 probedMs, qint64 estimateMs) : m_probed(probedMs), m_estimate(estimateMs)
    {
    }

    qint64 length(std::optional<qint64> duration) const;
    // Whether GStreamer's duration can change an answer: not once the probe's length or a
    // failure decides them. Asking the pipeline walks every element of it, and the progress
    // display reads the position every 16 ms.
    bool needsDuration() const { return !m_frozen && m_probed < 0; }
    // Takes the length for the last one known (see failed()).
    void noteLength(std::optional<qint64> duration) { m_length = length(duration); }
    qint64 lastLength() const { return m_length; }
    qint64 position(std::optional<qint64> duration, std::optional<qint64> reading);
    // At the end by the end of the stream, or by a position at a length that is known (a
    // stream whose length is 0, not known, is never at its end by its position).
    bool atItsEnd(std::optional<qint64> duration, std::optional<qint64> reading);

    qint64 lastPosition() const { return m_last; }

    void reachedEnd(std::optional<qint64> duration);
    void movedTo(qint64 ms);
    void playing() { m_atEnd = false; }
    void failed() { m_frozen = true; }

private:
    qint64 m_probed = -1;
    qint64 m_estimate = 0;
    qint64 m_length = 0;
    qint64 m_last = 0;
    bool m_atEnd = false;
    bool m_frozen = false;
};
