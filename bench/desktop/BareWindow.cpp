// The baselines that the desktop benchmark holds the player against: a bare Qt window of the
// main window's size and caption, shown as soon as the application exists.
//   --gst     initialise GStreamer and make a playbin before showing the window, as a player
//             that can play must
//   --timers  run timers of the player's intervals (1 ms is not among them: it is off until a
//             file opens) whose handlers do nothing
#include "toolkit/StartupTimeline.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <gst/gst.h>
#include <vector>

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
    const int rc = app.exec();
    if (playbin != nullptr)
        gst_object_unref(playbin);
    return rc;
}
