// The one place where GStreamer's errors become the device's result codes: a bus error's
// domain and code, what came before it and which element raised it.
#pragma once

#include "media/device/MciErrors.h"

#include <QtGlobal>

typedef struct _GstElement GstElement;
typedef struct _GstMessage GstMessage;

class GstErrors {
public:
    // Maps the first error of a command. domain and code are the GError's; missingPlugin says
    // a missing-plugin message came before it; fromAudioSink says the audio output raised it.
    static MciCode fromBusError(quint32 domain, int code, bool missingPlugin, bool fromAudioSink);
    // The same for an ERROR message of the bus: the audio output raised it when it came from
    // audioSink or an element inside it.
    static MciCode fromMessage(GstMessage* error, GstElement* audioSink, bool missingPlugin);
};
