/*
 * Shuts a pipeline down on a detached thread, so that a slow state change holds the caller for
 * about boundMs at most. Caller and thread share a Handover, which lives until both let go of it;
 * its mutex settles whether run() reports the end or the thread posts `late`.
 */
#include "PipelineTeardown.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <gst/gst.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

std::atomic<int> g_pending{0};

struct Handover {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::function<void()> late;
};

void endOnThread(GstElement* pipeline, const std::shared_ptr<Handover>& handover)
{
    gst_element_set_state(pipeline, GST_STATE_NULL);
    // Drops the reference that run() was given; the caller must not use the pipeline afterwards.
    gst_object_unref(pipeline);
    std::function<void()> late;
    {
        const std::lock_guard lock(handover->mutex);
        handover->done = true;
        late = std::move(handover->late);
    }
    handover->finished.notify_all();
    if (late && QCoreApplication::instance())
        QMetaObject::invokeMethod(QCoreApplication::instance(), late, Qt::QueuedConnection);
    --g_pending;
}

} // namespace

bool PipelineTeardown::run(GstElement* pipeline, int boundMs, std::function<void()> late)
{
    auto handover = std::make_shared<Handover>();
    ++g_pending;
    std::thread(endOnThread, pipeline, handover).detach();
    std::unique_lock lock(handover->mutex);
    if (handover->finished.wait_for(lock, std::chrono::milliseconds(boundMs),
                                    [&] { return handover->done; }))
        return true;
    // The lock is held again after the timeout, so the thread cannot set `done` between the check
    // and this line and miss the callback.
    handover->late = std::move(late);
    return false;
}

int PipelineTeardown::pending()
{
    return g_pending.load();
}
