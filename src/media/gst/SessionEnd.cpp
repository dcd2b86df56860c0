#include "media/gst/PipelineTeardown.h"

#include "media/device/BoundedStep.h"

#include <gst/gst.h>

#include <algorithm>
#include <atomic>

namespace {

std::atomic<int> g_pending{0};

} // namespace

bool PipelineTeardown::run(GstElement* pipeline, int boundMs, const std::function<void()>& late)
{
    ++g_pending;
    const auto end = [pipeline] {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
        --g_pending;
        return true;
    };
    return BoundedStep::run<bool>(end, QDeadlineTimer(std::max(0, boundMs)), late).has_value();
}

int PipelineTeardown::pending()
{
    return g_pending.load();
}
