// Figures for an open on the desktop's real sinks: the player's device (the sinks it chooses
// for the platform) against a bare playbin prerolled the way gst-launch-1.0 does it (the
// automatic sinks), a bare playbin given the automatic video sink by name (as this player
// did before it chose its sinks itself), and with a fakesink or the X sink for pictures. Run
// it on a desktop with a sound server; prints medians in milliseconds.
#include "media/TMediaPlayer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <gst/gst.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kRuns = 9;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double timed(const std::function<void()>& work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return double(clock.nsecsElapsed()) / 1e6;
}

// PAUSED and wait for the preroll, as gst-launch-1.0 does before it plays.
void preroll(const QString& path, const char* videoSink)
{
    GstElement* playbin = gst_element_factory_make("playbin", nullptr);
    gchar* uri = gst_filename_to_uri(QFile::encodeName(path).constData(), nullptr);
    g_object_set(playbin, "uri", uri, nullptr);
    if (videoSink)
        g_object_set(playbin, "video-sink", gst_element_factory_make(videoSink, nullptr), nullptr);
    gst_element_set_state(playbin, GST_STATE_PAUSED);
    gst_element_get_state(playbin, nullptr, nullptr, 10 * GST_SECOND);
    gst_element_set_state(playbin, GST_STATE_NULL);
    gst_object_unref(playbin);
    g_free(uri);
}

void bench(const QString& path)
{
    std::vector<double> device, launch, named, fake, ximage;
    TMediaPlayer player;
    for (int i = 0; i < kRuns; ++i) {
        device.push_back(timed([&] {
            player.FileName = path;
            player.Open();
        }));
        launch.push_back(timed([&] { preroll(path, nullptr); }));
        named.push_back(timed([&] { preroll(path, "autovideosink"); }));
        fake.push_back(timed([&] { preroll(path, "fakesink"); }));
        ximage.push_back(timed([&] { preroll(path, "ximagesink"); }));
    }
    player.Close();
    std::printf("%-12s device open %6.1f | playbin: automatic %6.1f, autovideosink named "
                "%7.1f, fake video %6.1f, X video %6.1f | device / automatic %.2f\n",
                qPrintable(path.section(QLatin1Char('/'), -1)), median(device), median(launch),
                median(named), median(fake), median(ximage), median(device) / median(launch));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    gst_init(nullptr, nullptr);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench-open FILE...\n");
        return 2;
    }
    for (int i = 1; i < argc; ++i)
        bench(QString::fromLocal8Bit(argv[i]));
    return 0;
}
