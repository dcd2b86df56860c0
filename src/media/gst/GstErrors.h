// What a GStreamer error says went wrong, as a Failure (MciResults gives its code and text):
// by the bus error's domain and code, what came before it and which element raised it.
#pragma once

#include "media/base/MciResults.h"

#include <QtGlobal>

typedef struct _GstElement GstElement;
typedef struct _GstMessage GstMessage;

class GstErrors {
public:
    // Maps the first error of a command. domain and code are the GError's; missingPlugin says
    // a missing-plugin message came before it; fromAudioSink says the audio output raised it.
    static Failure fromBusError(quint32 domain, int code, bool missingPlugin, bool fromAudioSink);
    // The same for an ERROR message of the bus: the audio output raised it when it came from
    // audioSink or an element inside it.
    static Failure fromMessage(GstMessage* error, GstElement* audioSink, bool missingPlugin);
};
