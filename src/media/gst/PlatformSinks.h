// The sinks the device plays into when its options name none. The video sink is chosen once
// per process for the platform: an X11 sink under X, the Wayland sink (in a window of its own)
// on Wayland, a fakesink that keeps time elsewhere;
// the automatic video sink would probe every sink it knows (the DRM one waits over a second
// for a graphics device that a virtual machine never gets) at every open. The audio sink is
// chosen at every open, because the sound server may have gone or come back since the last.
// A sound server can take the connection and then not answer (it hangs, or it is still
// starting): its client library gives up only after 30 s, so the output is opened on a worker
// (BoundedStep) and the UI thread walks away at the deadline.
#pragma once

#include "media/gst/GstRef.h"

#include <QDeadlineTimer>
#include <QString>

class PlatformSinks {
public:
    // The desktop's sound server when one answers, else ALSA's default device; empty when
    // neither can be opened. The sink is returned ready (its output open). Both together
    // take at most half of what is left until `deadline` (the open's), so that the file
    // still prerolls into a silent sink and fails as a file with sound whose output could
    // not be opened, not as one that took too long.
    static media::GstRef<GstElement> openAudioSink(QDeadlineTimer deadline);
    // A new video sink of the platform's kind.
    static media::GstRef<GstElement> makeVideoSink();
    // True when the platform's video sink draws into a window that we hand it.
    static bool drawsInWindow();
    // True when it shows the pictures in a window that it makes itself.
    static bool showsOwnWindow();

    static constexpr const char* kWaylandSink = "waylandsink";

private:
    // The sound the sound server's sink holds for the stream, in microseconds.
    static constexpr gint64 kPulseBufferUs = 400000;

    static const QString& videoFactory();
    // Empty when the sink failed to open or did not answer by `deadline`.
    static media::GstRef<GstElement> openSink(const char* factory, QDeadlineTimer deadline);
};
