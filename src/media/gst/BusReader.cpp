#include "media/gst/BusReader.h"

#include <QSocketNotifier>

using namespace media;

BusReader::BusReader(GstElement* pipeline, Handler handler)
    : m_bus(gst_element_get_bus(pipeline)), m_handler(std::move(handler))
{
    // The bus keeps this descriptor readable for as long as messages wait in its queue.
    GPollFD pollFd{-1, 0, 0};
    gst_bus_get_pollfd(m_bus.get(), &pollFd);
    m_notifier = new QSocketNotifier(pollFd.fd, QSocketNotifier::Read);
    QObject::connect(m_notifier, &QSocketNotifier::activated, m_notifier,
                     [this] { readPending(); });
}

BusReader::~BusReader()
{
    *m_alive = false;
    m_notifier->setEnabled(false);
    // Ended from its own handler: the notifier is still inside its signal and goes later.
    if (m_reading)
        m_notifier->deleteLater();
    else
        delete m_notifier;
}

void BusReader::readPending()
{
    const std::shared_ptr<bool> alive = m_alive;
    m_reading = true;
    while (*alive) {
        MessageRef message(gst_bus_pop(m_bus.get()));
        if (!message)
            break;
        m_handler(message.get());
    }
    if (*alive)
        m_reading = false;
}
