#include "media/device/BoundedStep.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>

namespace {

std::atomic<int> g_pending{0};

} // namespace

int BoundedStep::pending()
{
    return g_pending.load();
}

void BoundedStep::started()
{
    ++g_pending;
}

// With no application left (the program is on its way out) the late end is dropped: what it
// would free goes with the process.
void BoundedStep::ended(std::function<void()> lateEnd)
{
    if (lateEnd && QCoreApplication::instance())
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(lateEnd),
                                  Qt::QueuedConnection);
    --g_pending;
}
