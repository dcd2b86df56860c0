// How the session of an opened file ends, with its rule for ends that come late. Every end of
// a session goes through here: a close, a new open, a failed launch, a recovery, the exit.
// - The device ends a session on the UI thread (endSession): the movie's window is hidden,
//   the bus reading stops, so that no message of the old file reaches the device any more, and
//   the session learns how long its end may hold whoever lets go of it last.
// - That is the UI thread, or the worker of a bounded step that the UI thread walked away from
//   (BoundedStep), which still holds the session: whichever lets go last ends the pipeline (to
//   NULL, then released) as a bounded step of its own. Going to NULL waits for the streaming
//   threads, and one stuck in a read or in a sink would hold the window: the caller waits at
//   most the bound, then that step's worker finishes the end alone.
// - What the sinks draw into goes after the pipeline, on the UI thread alone: at once when the
//   pipeline ended within the bound, else once the late end is done; once the application
//   object has begun to go, not at all (a widget cannot go without it).
#pragma once

#include <QWidget>

#include <memory>

typedef struct _GstElement GstElement;
class DeviceSession;
class VideoWindow;

class SessionEnd {
public:
    // Ends a session (none: only the window goes) on the UI thread; boundMs is how long
    // its pipeline's end may hold the one who lets go of it last.
    static void endSession(std::shared_ptr<DeviceSession> session,
                           std::unique_ptr<VideoWindow> window, int boundMs);
    // Ends a pipeline, taking the caller's reference, then the window it drew into. True when
    // the pipeline was gone within boundMs.
    static bool endPipeline(GstElement* pipeline, int boundMs, std::unique_ptr<QWidget> window);
    // Pipelines whose end has not finished yet.
    static int pending();
};
