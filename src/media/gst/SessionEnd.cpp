#include "media/gst/SessionEnd.h"

#include "media/base/BoundedStep.h"
#include "media/gst/DeviceSession.h"
#include "media/gst/VideoWindow.h"

#include <gst/gst.h>

#include <algorithm>
#include <atomic>

namespace {

std::atomic<int> g_pending{0};

// A late end runs on a worker, which does not ask the application object (it may be going
// meanwhile): the window is handed to the UI thread, which deletes it while it is there.
void deleteOnUiThread(QWidget* window)
{
    if (window)
        BoundedStep::onUiThread([window] { delete window; });
}

} // namespace

void SessionEnd::endSession(std::shared_ptr<DeviceSession> session,
                            std::unique_ptr<VideoWindow> window, int boundMs)
{
    if (window)
        window->hide();
    if (!session)
        return;
    session->stopReadingBus();
    session->endWithin(boundMs);
    // The sink may still draw into the window until its pipeline is gone.
    session->keepUntilEnd(std::move(window));
    session.reset();
}

bool SessionEnd::endPipeline(GstElement* pipeline, int boundMs, std::unique_ptr<QWidget> window)
{
    ++g_pending;
    const auto end = [pipeline] {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
        --g_pending;
        return true;
    };
    QWidget* drawnInto = window.release();
    const bool inTime =
        BoundedStep::run<bool>(end, QDeadlineTimer(std::max(0, boundMs)), [drawnInto] {
            delete drawnInto;
        }).has_value();
    if (inTime)
        deleteOnUiThread(drawnInto);
    return inTime;
}

int SessionEnd::pending()
{
    return g_pending.load();
}
