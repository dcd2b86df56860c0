#include "media/base/BoundedStep.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <atomic>
#include <utility>

namespace {

std::atomic<int> g_pending{0};

// The late ends' way to the UI thread: an object of that thread, made with the application and
// gone as the application begins to go (the first thing its destructor does, while its event
// dispatcher is still there). A worker posts to it under the same lock, so it never reaches an
// application, an object or a dispatcher that is on its way out; asking the application object
// itself from a worker would race with its destruction.
std::mutex g_receiverMutex;
QObject* g_receiver = nullptr;
// The thread of the last application object; only compared, never followed.
QThread* g_uiThread = nullptr;

// Late ends still queued go with the receiver, unrun: the windows they would delete are gone.
void detachReceiver()
{
    QObject* receiver = nullptr;
    {
        const std::lock_guard lock(g_receiverMutex);
        receiver = std::exchange(g_receiver, nullptr);
    }
    delete receiver;
}

// Called by every application object as it is made, on its thread.
void attachReceiver()
{
    auto* receiver = new QObject;
    QObject* before = nullptr;
    {
        const std::lock_guard lock(g_receiverMutex);
        before = std::exchange(g_receiver, receiver);
        g_uiThread = QThread::currentThread();
    }
    delete before;
    qAddPostRoutine(detachReceiver);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(attachReceiver)

int BoundedStep::pending()
{
    return g_pending.load();
}

void BoundedStep::started()
{
    ++g_pending;
}

// Run or destroyed outside the lock: what the call does or holds may start steps of its own.
void BoundedStep::onUiThread(std::function<void()> call)
{
    if (!call)
        return;
    bool here = false;
    {
        const std::lock_guard lock(g_receiverMutex);
        here = QThread::currentThread() == g_uiThread;
        if (g_receiver && !here) {
            QMetaObject::invokeMethod(g_receiver, std::move(call), Qt::QueuedConnection);
            return;
        }
    }
    if (here)
        call();
}

// With no application (none yet, or it is on its way out) the late end is dropped here, on the
// worker: what it would free goes with the process.
void BoundedStep::ended(std::function<void()> lateEnd)
{
    onUiThread(std::move(lateEnd));
    --g_pending;
}
