#include "media/gst/PlatformSinks.h"

#include "media/gst/GstWorkarounds.h"

#include <QGuiApplication>

using namespace media;

namespace {

// XVideo scales in the X server; without an adaptor that takes the window (Xvfb, some remote
// desktops) the plain X sink draws instead.
QString chooseVideoFactory()
{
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

GstRef<GstElement> PlatformSinks::openAudioSink()
{
    if (GstRef<GstElement> pulse = openSink("pulsesink"))
        return pulse;
    return openSink("alsasink");
}

GstRef<GstElement> PlatformSinks::makeVideoSink()
{
    const QString& factory = videoFactory();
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
    return !videoFactory().isEmpty();
}

const QString& PlatformSinks::videoFactory()
{
    static const QString chosen = chooseVideoFactory();
    return chosen;
}

// A sink opens its output on the way to READY: a sound server that does not answer, or a
// sound card that is missing or busy, fails it there, before any file is read.
GstRef<GstElement> PlatformSinks::openSink(const char* factory)
{
    GstRef<GstElement> sink = adoptFloating(gst_element_factory_make(factory, nullptr));
    if (!sink)
        return {};
    if (gst_element_set_state(sink.get(), GST_STATE_READY) == GST_STATE_CHANGE_FAILURE) {
        gst_element_set_state(sink.get(), GST_STATE_NULL);
        return {};
    }
    return sink;
}
