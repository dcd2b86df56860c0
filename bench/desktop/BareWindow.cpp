// The baselines that the desktop benchmark holds the player against: a bare Qt window of the
// main window's size and caption, shown as soon as the application exists.
//   --gst     initialise GStreamer and make a playbin before showing the window, as a player
//             that can play must
//   --timers  run timers of the player's intervals (1 ms is not among them: it is off until a
//             file opens) whose handlers do nothing
//   --play URI  (with --gst) play URI with the playbin, reading its position twice on each tick
//             of one 16 ms timer as a progress display at the player's tick rate must; the
//             program ends when the stream ends or fails. The cost of playing a file with a
//             window at that tick rate, and nothing more
#include "toolkit/StartupTimeline.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <gst/gst.h>

namespace {
bool hasArg(int argc, char** argv, const char* name)
{
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], name) == 0)
            return true;
    return false;
}

void startTimers(QObject* owner)
{
    for (int interval : {20, 120, 2500, 15, 16, 60, 100, 400}) {
        auto* timer = new QTimer(owner);
        timer->setInterval(interval);
        QObject::connect(timer, &QTimer::timeout, owner, [] {});
        timer->start();
    }
}
const char* argAfter(int argc, char** argv, const char* name)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], name) == 0)
            return argv[i + 1];
    return nullptr;
}

// Plays uri with playbin; a 16 ms tick reads the position twice and ends the program at the
// stream's end or failure.
void play(GstElement* playbin, const char* uri, QObject* owner)
{
    g_object_set(playbin, "uri", uri, nullptr);
    gst_element_set_state(playbin, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(playbin);
    auto* tick = new QTimer(owner);
    tick->setTimerType(Qt::PreciseTimer);
    tick->setInterval(16);
    QObject::connect(tick, &QObject::destroyed, [bus] { gst_object_unref(bus); });
    QObject::connect(tick, &QTimer::timeout, owner, [playbin, bus] {
        gint64 position = 0;
        gst_element_query_position(playbin, GST_FORMAT_TIME, &position);
        gst_element_query_position(playbin, GST_FORMAT_TIME, &position);
        GstMessage* end = gst_bus_pop_filtered(bus,
                                               GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        if (end != nullptr) {
            gst_message_unref(end);
            QCoreApplication::quit();
        }
    });
    tick->start();
}

// Marks its first paint on the start-up timeline, as the player's main window does.
class Window : public QWidget {
protected:
    void paintEvent(QPaintEvent* event) override
    {
        QWidget::paintEvent(event);
        if (!m_painted)
            StartupTimeline::mark("window painted");
        m_painted = true;
    }

private:
    bool m_painted = false;
};
} // namespace

int main(int argc, char** argv)
{
    StartupTimeline::begin();
    QApplication app(argc, argv);
    StartupTimeline::mark("QApplication");
    GstElement* playbin = nullptr;
    if (hasArg(argc, argv, "--gst")) {
        gst_init(&argc, &argv);
        playbin = gst_element_factory_make("playbin", nullptr);
        if (playbin != nullptr)
            gst_object_ref_sink(playbin);
        StartupTimeline::mark("GStreamer init and a playbin");
    }
    Window window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.resize(435, 147);
    if (hasArg(argc, argv, "--timers"))
        startTimers(&window);
    window.show();
    StartupTimeline::mark("window shown");
    if (const char* uri = argAfter(argc, argv, "--play"); uri != nullptr && playbin != nullptr)
        play(playbin, uri, &window);
    const int rc = app.exec();
    if (playbin != nullptr) {
        gst_element_set_state(playbin, GST_STATE_NULL);
        gst_object_unref(playbin);
    }
    return rc;
}
