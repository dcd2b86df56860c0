// Figures for the decoder process, beside the device's own open of the same files on silent
// sinks (what the player does today): the decoder's start (spawn to Ready: GStreamer's set-up
// and the sandbox), the file's open through it (Open to the streams and length, and to the
// first samples), a whole decode as fast as it goes, and the decoder's peak memory. Files are
// the tests' own (1 s WAV, MIDI, 3 s MP3 where lamemp3enc is there). Prints medians in ms.
// Then a 720p H.264 movie of 20 s with its sound (written by ffmpeg): the processor time of
// both processes and the peak memory of each, its pictures through the decoder and the ring
// against playbin in this process, on fakesinks in time and as fast as it goes.
// `bench-decoder movie` runs the movie alone.
#include "media/TMediaPlayer.h"
#include "media/decoder/DecoderPool.h"
#include "media/decoder/DecoderProcess.h"
#include "media/gst/DecoderFeed.h"

#include "ForeignCorpus.h"
#include "MediaFixtures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gst/gst.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace decoderwire;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRuns = 9;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

long peakKiB(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

struct Figures {
    std::vector<double> ready, prerolled, firstSamples, whole, device;
    std::vector<double> peak;
};

bool throughDecoder(const std::string& helper, const QString& path, Figures& figures)
{
    const auto start = Clock::now();
    std::unique_ptr<DecoderProcess> decoder = DecoderProcess::start(helper, nullptr);
    Message message;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    if (!decoder || decoder->next(message, deadline) != DecoderProcess::Next::Message)
        return false;
    figures.ready.push_back(msSince(start));
    const int file = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    const auto opened = Clock::now();
    if (file < 0 || !decoder->open(file, SearchSoundfont))
        return false;
    ::close(file);
    bool sawSamples = false;
    for (;;) {
        if (decoder->next(message, deadline) != DecoderProcess::Next::Message ||
            message.kind == Kind::Error)
            return false;
        if (message.kind == Kind::Duration && figures.prerolled.size() < figures.ready.size())
            figures.prerolled.push_back(msSince(opened));
        if (message.kind == Kind::Audio && !sawSamples) {
            sawSamples = true;
            figures.firstSamples.push_back(msSince(opened));
        }
        if (message.kind == Kind::Eos)
            break;
    }
    figures.whole.push_back(msSince(opened));
    figures.peak.push_back(double(peakKiB(decoder->pid())) / 1024.0);
    return true;
}

void inDevice(const QString& path, Figures& figures)
{
    TMediaPlayer player(nullptr);
    player.setDeviceOptions(fixtures::silentSinks());
    player.FileName = path;
    QElapsedTimer clock;
    clock.start();
    player.Open();
    figures.device.push_back(double(clock.nsecsElapsed()) / 1e6);
    player.Close();
}

double cpuMsOfThisProcess()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

void runToTheEnd(GstElement* pipeline)
{
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* end = gst_bus_timed_pop_filtered(
        bus, 60 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    if (end)
        gst_message_unref(end);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
}

// The processor time of a whole file's decoding, as fast as it goes (the work of playing it,
// without the waits): in this process with playbin, as the device does today, and through the
// decoder (its time and this process's, which converts, resamples and sinks).
struct Cpu {
    std::vector<double> inProcess, decoderStart, decoder, player;
};

void cpuOf(const std::string& helper, const QString& path, Cpu& cpu)
{
    double before = cpuMsOfThisProcess();
    GstElement* playbin = gst_element_factory_make("playbin", nullptr);
    gchar* uri = gst_filename_to_uri(QFile::encodeName(path).constData(), nullptr);
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    g_object_set(sink, "sync", FALSE, nullptr);
    g_object_set(playbin, "uri", uri, "audio-sink", sink, nullptr);
    g_free(uri);
    runToTheEnd(playbin);
    cpu.inProcess.push_back(cpuMsOfThisProcess() - before);

    // What a decoder's start alone costs it (GStreamer's set-up, the sandbox), to tell it apart.
    std::unique_ptr<DecoderProcess> idle = DecoderProcess::start(helper, nullptr);
    Message said;
    if (idle && idle->next(said, Clock::now() + std::chrono::seconds(10)) ==
                    DecoderProcess::Next::Message) {
        idle->kill();
        cpu.decoderStart.push_back(double(idle->cpuUsAtEnd()) / 1000.0);
    }

    before = cpuMsOfThisProcess();
    std::unique_ptr<DecoderProcess> decoder = DecoderProcess::start(helper, nullptr);
    Message ready;
    if (!decoder || decoder->next(ready, Clock::now() + std::chrono::seconds(10)) !=
                        DecoderProcess::Next::Message)
        return;
    const int file = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    decoder->open(file, SearchSoundfont);
    ::close(file);
    DecoderProcess* process = decoder.get();
    GstElement* pipeline = gst_pipeline_new(nullptr);
    GstElement* source = gst_element_factory_make("appsrc", nullptr);
    GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
    GstElement* resample = gst_element_factory_make("audioresample", nullptr);
    GstElement* out = gst_element_factory_make("fakesink", nullptr);
    g_object_set(out, "sync", FALSE, nullptr);
    gst_bin_add_many(GST_BIN(pipeline), source, convert, resample, out, nullptr);
    gst_element_link_many(source, convert, resample, out, nullptr);
    DecoderFeed::attach(GST_APP_SRC(source), std::move(decoder));
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* end = gst_bus_timed_pop_filtered(
        bus, 60 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    if (end)
        gst_message_unref(end);
    gst_object_unref(bus);
    // The feed kills and reaps the decoder as the source goes.
    process->kill();
    cpu.decoder.push_back(double(process->cpuUsAtEnd()) / 1000.0);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    cpu.player.push_back(cpuMsOfThisProcess() - before);
}

// Starts this process's peak memory afresh (the kernel's high-water mark of its resident set).
// What the round before freed goes back to the system first, so that it does not count.
void resetPeak()
{
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

struct MovieFigures {
    std::vector<double> inProcessCpu, inProcessPeak, decoderCpu, decoderPeak, playerCpu, playerPeak;
};

GstElement* sinkFor(bool sync)
{
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    g_object_set(sink, "sync", sync ? TRUE : FALSE, nullptr);
    return sink;
}

bool waitForTheEnd(GstElement* pipeline)
{
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* end = gst_bus_timed_pop_filtered(
        bus, 120 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool ended = end && GST_MESSAGE_TYPE(end) == GST_MESSAGE_EOS;
    if (end)
        gst_message_unref(end);
    gst_object_unref(bus);
    return ended;
}

bool movieRound(const std::string& helper, const QString& path, bool sync, MovieFigures& figures)
{
    // playbin in this process, as the device plays a movie today.
    resetPeak();
    double before = cpuMsOfThisProcess();
    GstElement* playbin = gst_element_factory_make("playbin", nullptr);
    gchar* uri = gst_filename_to_uri(QFile::encodeName(path).constData(), nullptr);
    g_object_set(playbin, "uri", uri, "audio-sink", sinkFor(sync), "video-sink", sinkFor(sync),
                 nullptr);
    // libav's threads limited as the device and the decoder limit them.
    g_signal_connect(
        playbin, "element-setup", G_CALLBACK(+[](GstElement*, GstElement* element, gpointer) {
            GstElementFactory* factory = gst_element_get_factory(element);
            if (factory &&
                g_str_has_prefix(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)),
                                 "avdec_") &&
                g_object_class_find_property(G_OBJECT_GET_CLASS(element), "max-threads"))
                g_object_set(element, "max-threads", 4, nullptr);
        }),
        nullptr);
    g_free(uri);
    gst_element_set_state(playbin, GST_STATE_PLAYING);
    const bool played = waitForTheEnd(playbin);
    gst_element_set_state(playbin, GST_STATE_NULL);
    gst_object_unref(playbin);
    if (!played)
        return false;
    figures.inProcessCpu.push_back(cpuMsOfThisProcess() - before);
    figures.inProcessPeak.push_back(double(peakKiB(getpid())) / 1024.0);

    // The decoder, its pictures through the ring, and this process's side of them: the
    // converters and sinks the device puts after the feed.
    std::unique_ptr<DecoderProcess> decoder = DecoderProcess::start(helper, nullptr);
    Message ready;
    if (!decoder || decoder->next(ready, Clock::now() + std::chrono::seconds(10)) !=
                        DecoderProcess::Next::Message)
        return false;
    const int file = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    decoder->open(file, SearchSoundfont | Pictures);
    ::close(file);
    resetPeak();
    before = cpuMsOfThisProcess();
    DecoderProcess* process = decoder.get();
    GstElement* pipeline = gst_pipeline_new(nullptr);
    GstElement* sound = gst_element_factory_make("appsrc", nullptr);
    GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
    GstElement* resample = gst_element_factory_make("audioresample", nullptr);
    GstElement* pictures = gst_element_factory_make("appsrc", nullptr);
    GstElement* videoConvert = gst_element_factory_make("videoconvert", nullptr);
    GstElement* audioOut = sinkFor(sync);
    GstElement* videoOut = sinkFor(sync);
    gst_bin_add_many(GST_BIN(pipeline), sound, convert, resample, audioOut, pictures, videoConvert,
                     videoOut, nullptr);
    gst_element_link_many(sound, convert, resample, audioOut, nullptr);
    gst_element_link_many(pictures, videoConvert, videoOut, nullptr);
    DecoderFeed::attach(GST_APP_SRC(sound), GST_APP_SRC(pictures), std::move(decoder));
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    const bool decoded = waitForTheEnd(pipeline);
    const double decoderPeak = double(peakKiB(process->pid())) / 1024.0;
    process->kill();
    figures.decoderCpu.push_back(double(process->cpuUsAtEnd()) / 1000.0);
    figures.decoderPeak.push_back(decoderPeak);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    figures.playerCpu.push_back(cpuMsOfThisProcess() - before);
    figures.playerPeak.push_back(double(peakKiB(getpid())) / 1024.0);
    return decoded;
}

int movie(const std::string& helper)
{
    gst_init(nullptr, nullptr);
    QString error;
    const QString path = foreign::fileFor(
        {QStringLiteral("bench-720p-h264.mov"),
         QStringLiteral("ffmpeg -f lavfi -i testsrc2=s=1280x720:r=30:d=20 -f lavfi -i "
                        "sine=frequency=440:sample_rate=48000:duration=20 -c:v libx264 -preset "
                        "veryfast -pix_fmt yuv420p -c:a aac -shortest %1"),
         20000, true, true},
        &error);
    if (path.isEmpty()) {
        std::printf("no movie: %s\n", qPrintable(error));
        return 1;
    }
    resetPeak();
    std::printf("\nthis process before the movie: %.1f MiB resident\n",
                double(peakKiB(getpid())) / 1024.0);
    std::printf("720p H.264 + AAC, 20 s       %12s %12s %12s %12s %12s %12s\n", "playbin ms", "MiB",
                "decoder ms", "MiB", "player ms", "MiB");
    for (const bool sync : {false, true}) {
        MovieFigures figures;
        for (int run = 0; run < (sync ? 3 : 5); ++run) {
            if (!movieRound(helper, path, sync, figures)) {
                std::printf("the movie did not play to its end\n");
                return 1;
            }
        }
        std::printf("%-28s %12.0f %12.1f %12.0f %12.1f %12.0f %12.1f\n",
                    sync ? "fakesinks in time" : "fakesinks as fast as it goes",
                    median(figures.inProcessCpu), median(figures.inProcessPeak),
                    median(figures.decoderCpu), median(figures.decoderPeak),
                    median(figures.playerCpu), median(figures.playerPeak));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const std::string helper =
        (QCoreApplication::applicationDirPath() + QStringLiteral("/gorble-decoder")).toStdString();
    if (argc > 1 && qstrcmp(argv[1], "movie") == 0)
        return movie(helper);
    std::vector<std::pair<const char*, QString>> files{{"WAV 1 s", dir.filePath("a.wav")},
                                                       {"MIDI", dir.filePath("a.mid")}};
    fixtures::writeWav(files[0].second, 1000);
    fixtures::writeMidi(files[1].second);
    if (fixtures::makeMp3(dir.filePath("a.mp3"), 3000))
        files.emplace_back("MP3 3 s", dir.filePath("a.mp3"));
    // GStreamer's set-up of this process, so that the device's first open does not pay for it.
    inDevice(files[0].second, *std::make_unique<Figures>());
    std::printf("%-8s %9s %9s %9s %9s %9s %11s\n", "file", "ready", "streams", "samples", "whole",
                "device", "decoder MiB");
    for (const auto& [name, path] : files) {
        Figures figures;
        for (int run = 0; run < kRuns; ++run) {
            if (!throughDecoder(helper, path, figures)) {
                std::printf("%s: the decoder failed\n", name);
                return 1;
            }
            inDevice(path, figures);
        }
        std::printf("%-8s %9.1f %9.1f %9.1f %9.1f %9.1f %11.1f\n", name, median(figures.ready),
                    median(figures.prerolled), median(figures.firstSamples), median(figures.whole),
                    median(figures.device), median(figures.peak));
    }
    // A decoder from the pool of one, whose decoder ahead had the time to start (as it has
    // while the file before plays), against one started for the open.
    {
        DecoderPool pool(helper);
        std::vector<double> warm;
        std::vector<double> cold;
        pool.take(Clock::now() + std::chrono::seconds(10), nullptr);
        for (int run = 0; run < kRuns; ++run) {
            QThread::msleep(100);
            auto start = Clock::now();
            const bool taken = bool(pool.take(Clock::now() + std::chrono::seconds(10), nullptr));
            warm.push_back(taken ? msSince(start) : -1);
            start = Clock::now();
            DecoderPool fresh(helper);
            const bool started = bool(fresh.take(Clock::now() + std::chrono::seconds(10), nullptr));
            cold.push_back(started ? msSince(start) : -1);
        }
        std::printf("\na ready decoder: from the pool %.2f ms, started for the open %.1f ms\n",
                    median(warm), median(cold));
    }

    // 20 s files, decoded whole: the processor time that playing them costs.
    std::vector<std::pair<const char*, QString>> long20{{"WAV 20 s", dir.filePath("b.wav")}};
    fixtures::writeWav(long20[0].second, 20000);
    if (fixtures::makeMp3(dir.filePath("b.mp3"), 20000))
        long20.emplace_back("MP3 20 s", dir.filePath("b.mp3"));
    std::printf("\nprocessor time of a whole decode, ms: %-9s %12s %12s %12s %12s\n", "",
                "in-process", "decoder", "its start", "player side");
    for (const auto& [name, path] : long20) {
        Cpu cpu;
        for (int run = 0; run < kRuns; ++run)
            cpuOf(helper, path, cpu);
        if (cpu.decoder.empty())
            continue;
        std::printf("%-45s %12.1f %12.1f %12.1f %12.1f\n", name, median(cpu.inProcess),
                    median(cpu.decoder), median(cpu.decoderStart), median(cpu.player));
    }
    return movie(helper);
}
