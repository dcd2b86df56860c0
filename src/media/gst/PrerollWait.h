// Brings a new pipeline to PAUSED and waits, within a bound, until it has prerolled or failed.
// The wait pops the bus itself (no watch is attached yet), one handler per message type.
#pragma once

#include "media/base/MciResults.h"
#include "media/base/MediaTags.h"
#include "media/gst/GstRef.h"

#include <QDeadlineTimer>
#include <QString>
#include <QStringList>

#include <vector>

class PrerollWait {
public:
    struct Outcome {
        bool ready = false;
        Failure failure = Failure::None;
        QString detail;    // what is missing, for a MissingDecoder
        guint bitrate = 0; // bits per second from the stream's tags, 0 when none came
        MediaTags tags;    // what the file says of itself, as far as preroll got
        // A read of the file failed already (a decoder process reads ahead of the sound):
        // the end of the stream that follows is no end of the file.
        bool readFailed = false;
    };

    PrerollWait(GstElement* pipeline, GstElement* audioSink);
    Outcome run(int boundMs);

private:
    std::vector<GstElement*> keepLastSamples();
    void finish(int boundMs);
    void handle(GstMessage* message);
    void onError(GstMessage* message);
    void onElement(GstMessage* message);
    void onTag(GstMessage* message);
    void onAsyncDone(GstMessage* message);
    bool demuxerGaveUp() const;
    void drain(GstBus* bus);

    GstElement* m_pipeline = nullptr;
    GstElement* m_audioSink = nullptr;
    bool m_watchDemuxers = false; // SilentDemuxer: see demuxerGaveUp
    bool m_finished = false;
    bool m_readFailed = false; // a read of the file failed on the way
    QStringList m_missing;
    bool m_noSoundfont = false; // the MIDI synthesiser is there but found no soundfont
    Outcome m_outcome;
};
