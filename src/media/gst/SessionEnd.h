// Ends a pipeline (to NULL, then released) as a BoundedStep. Going to NULL waits for the
// streaming threads, and one stuck in a read or in a sink would hold the window: the caller
// waits at most its bound, then the worker finishes the teardown alone and releases the
// pipeline; what the pipeline still draws into is kept until it is gone.
#pragma once

#include <functional>

typedef struct _GstElement GstElement;

class PipelineTeardown {
public:
    // Takes the caller's reference. True when the pipeline was gone within boundMs; else
    // `late` runs on the UI thread once it is (with no application left, not at all).
    static bool run(GstElement* pipeline, int boundMs, const std::function<void()>& late = {});
    // Teardowns that have not finished yet.
    static int pending();
};
