// Delivers a pipeline's bus messages on the UI thread through the bus's poll fd and a
// QSocketNotifier, so that any Qt event loop (GLib's or Qt's own dispatcher, a nested modal
// loop) hands them over. The handler may end the reader (a new open drops the old session):
// reading stops there.
#pragma once

#include "media/gst/GstRef.h"

#include <functional>
#include <memory>

class QSocketNotifier;

class BusReader {
public:
    using Handler = std::function<void(GstMessage*)>;

    BusReader(GstElement* pipeline, Handler handler);
    ~BusReader();
    BusReader(const BusReader&) = delete;
    BusReader& operator=(const BusReader&) = delete;

    // Hands over every message that is waiting now; the notifier calls this as well.
    void readPending();

private:
    media::GstRef<GstBus> m_bus;
    Handler m_handler;
    QSocketNotifier* m_notifier = nullptr;
    // Shared with a reading in progress, which must stop when the reader goes from under it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_reading = false;
};
