// What the probe (media/bytes, which never sees GStreamer) must know of the running GStreamer:
// the faults of GstWorkarounds that touch a plan, and whether a decoder takes a WAV's codec,
// which GStreamer's registry answers. Asked once GStreamer is set up (GstSetup::ready).
#pragma once

#include "media/bytes/ProbeFacts.h"

#include <QString>

class GstProbeFacts {
public:
    static ProbeFacts current();
    // For a WAV format tag that no installed decoder takes: its name and number, for the error
    // text; empty when a decoder takes it.
    static QString undecodableWavCodec(int formatTag);
};
