#include "media/gst/PlatformSinks.h"

#include "media/base/BoundedStep.h"
#include "media/gst/GstWorkarounds.h"

#include <QGuiApplication>

#include <algorithm>
#include <memory>
#include <optional>

using namespace media;

namespace {

// A sink whose output is open, handed from the worker that opened it. One that nobody took
// any more (the UI thread walked away) is closed again where it goes, on that worker: an
// element is never dropped with its output open.
class OpenedSink {
public:
    explicit OpenedSink(GstRef<GstElement> sink) : m_sink(std::move(sink)) {}
    OpenedSink(OpenedSink&&) noexcept = default;
    OpenedSink& operator=(OpenedSink&&) noexcept = default;
    OpenedSink(const OpenedSink&) = delete;
    OpenedSink& operator=(const OpenedSink&) = delete;
    ~OpenedSink()
    {
        if (m_sink)
            gst_element_set_state(m_sink.get(), GST_STATE_NULL);
    }

    GstRef<GstElement> take() { return std::move(m_sink); }

private:
    GstRef<GstElement> m_sink;
};

// On the worker: the sink's way to READY is where it connects to the sound server (or opens
// the sound card) and waits for it to answer.
OpenedSink openOnWorker(GstRef<GstElement> sink)
{
    if (gst_element_set_state(sink.get(), GST_STATE_READY) == GST_STATE_CHANGE_FAILURE) {
        gst_element_set_state(sink.get(), GST_STATE_NULL);
        return OpenedSink({});
    }
    return OpenedSink(std::move(sink));
}

// A sink that can reach what it draws on: its way to READY opens its display.
bool opens(const char* factory)
{
    GstRef<GstElement> sink = adoptFloating(gst_element_factory_make(factory, nullptr));
    if (!sink)
        return false;
    const bool opened = gst_element_set_state(sink.get(), GST_STATE_READY) !=
                        GST_STATE_CHANGE_FAILURE;
    gst_element_set_state(sink.get(), GST_STATE_NULL);
    return opened;
}

// On Wayland, Qt gives us no window that a sink could draw into, but the Wayland sink makes
// a toplevel of its own, sized to the movie, when it is handed none.
QString chooseWaylandFactory()
{
    return opens(PlatformSinks::kWaylandSink) ? QString::fromLatin1(PlatformSinks::kWaylandSink)
                                              : QString();
}

// XVideo scales in the X server; without an adaptor that takes the window (Xvfb, some remote
// desktops) the plain X sink draws instead.
QString chooseVideoFactory()
{
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return chooseWaylandFactory();
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    // Where the automatic sink probes no graphics device, it picks as well as we do.
    if (!GstWorkarounds::needed(Workaround::AutoSinkProbing))
        return QStringLiteral("autovideosink");
    GstRef<GstElement> xv = adoptFloating(gst_element_factory_make("xvimagesink", nullptr));
    if (xv && gst_element_set_state(xv.get(), GST_STATE_READY) != GST_STATE_CHANGE_FAILURE) {
        gst_element_set_state(xv.get(), GST_STATE_NULL);
        return QStringLiteral("xvimagesink");
    }
    if (xv)
        gst_element_set_state(xv.get(), GST_STATE_NULL);
    GstRef<GstPluginFeature> x(gst_registry_lookup_feature(gst_registry_get(), "ximagesink"));
    return x ? QStringLiteral("ximagesink") : QString();
}

} // namespace

// A server that took the connection but did not answer by the sinks' deadline leaves no time
// for ALSA, whose default device on such a desktop goes to that same server.
GstRef<GstElement> PlatformSinks::openAudioSink(QDeadlineTimer deadline)
{
    const QDeadlineTimer sinks(std::max<qint64>(0, deadline.remainingTime()) / 2);
    if (GstRef<GstElement> pulse = openSink("pulsesink", sinks)) {
        // The sound server asks for more sound each time about half of what the stream holds
        // has been played, and each ask wakes the sink's threads and the decoder's: with 0.4 s
        // held rather than the sink's 0.2 s, a file that plays wakes us half as often. What is
        // heard and the position read from the sink's clock stay the same; a pause, a seek and
        // a change of volume still reach the server at once.
        g_object_set(pulse.get(), "buffer-time", kPulseBufferUs, nullptr);
        return pulse;
    }
    if (sinks.hasExpired())
        return {};
    return openSink("alsasink", sinks);
}

GstRef<GstElement> PlatformSinks::makeVideoSink()
{
    const QString& factory = videoFactory();
    if (showsOwnWindow()) {
        // Its window comes with the first picture it draws: with that of the first Play, as
        // a movie's window shows under X, not with the picture that the open prerolls.
        GstRef<GstElement> sink = adoptFloating(
            gst_element_factory_make(factory.toLatin1().constData(), nullptr));
        if (sink)
            g_object_set(sink.get(), "show-preroll-frame", FALSE, nullptr);
        return sink;
    }
    if (!factory.isEmpty())
        return adoptFloating(gst_element_factory_make(factory.toLatin1().constData(), nullptr));
    // Off X the pictures go nowhere, but in time, so a movie still plays to its end.
    GstRef<GstElement> sink = adoptFloating(gst_element_factory_make("fakesink", nullptr));
    if (sink)
        g_object_set(sink.get(), "sync", TRUE, nullptr);
    return sink;
}

bool PlatformSinks::drawsInWindow()
{
    return !videoFactory().isEmpty() && !showsOwnWindow();
}

bool PlatformSinks::showsOwnWindow()
{
    return videoFactory() == QLatin1String(kWaylandSink);
}

const QString& PlatformSinks::videoFactory()
{
    static const QString chosen = chooseVideoFactory();
    return chosen;
}

// A sink opens its output on the way to READY: a sound server that does not answer, or a
// sound card that is missing or busy, fails it there, before any file is read.
GstRef<GstElement> PlatformSinks::openSink(const char* factory, QDeadlineTimer deadline)
{
    GstRef<GstElement> made = adoptFloating(gst_element_factory_make(factory, nullptr));
    if (!made)
        return {};
    // The step shares the sink: if the UI thread walks away, the sink goes with the step.
    const std::shared_ptr<GstElement> sink(made.release(), GstObjectUnref());
    std::optional<OpenedSink> opened = BoundedStep::run<OpenedSink>(
        [sink] {
            return openOnWorker(GstRef<GstElement>(GST_ELEMENT(gst_object_ref(sink.get()))));
        },
        deadline);
    return opened ? opened->take() : GstRef<GstElement>();
}
