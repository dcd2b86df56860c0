// Every fault of GStreamer that the player works around, tried on the machine's own GStreamer
// through GStreamer's plain path (playbin and the automatic sinks, none of the player's own
// chains). Each row says whether the fault is there, and fails when the player's table of
// workarounds says otherwise: a workaround that is no longer needed, or a fault that the
// table takes for mended, shows up on every release that runs this test.
#include "ForeignCorpus.h"
#include "FormatCorpus.h"
#include "MediaFixtures.h"
#include "MidiSongs.h"
#include "media/gst/GstWorkarounds.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gst/gst.h>

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

namespace {

constexpr double kTolerance = 0.1; // of the true length
constexpr GstClockTime kRunBound = 20 * GST_SECOND;
constexpr int kOutputRate = 8000;

struct Unref {
    void operator()(gpointer object) const { gst_object_unref(object); }
};
using Element = std::unique_ptr<GstElement, Unref>;

// What reached the sound output of a plain playbin run as fast as it goes.
struct Played {
    qint64 soundMs = 0;   // samples that arrived, as time
    qint64 stampedMs = 0; // the end of the last buffer by its time stamps
    bool error = false;
};

GstPadProbeReturn count(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    auto* played = static_cast<Played*>(data);
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    const qint64 samples = qint64(gst_buffer_get_size(buffer)) / 2; // mono S16
    played->soundMs += samples * 1000 / kOutputRate;
    if (GST_BUFFER_PTS_IS_VALID(buffer)) {
        const GstClockTime end = GST_BUFFER_PTS(buffer) + samples * GST_SECOND / kOutputRate;
        played->stampedMs = std::max(played->stampedMs, qint64(end / GST_MSECOND));
    }
    return GST_PAD_PROBE_OK;
}

// playbin on the file, its sound made mono 16-bit at 8 kHz and counted at the sink.
Played playThrough(const QString& path)
{
    Played played;
    GError* error = nullptr;
    Element sink(gst_parse_bin_from_description(
        "audioconvert ! audioresample ! audio/x-raw,format=S16LE,channels=1,rate=8000 ! "
        "fakesink name=out sync=false",
        TRUE, &error));
    g_clear_error(&error);
    gst_object_ref_sink(sink.get());
    Element out(gst_bin_get_by_name(GST_BIN(sink.get()), "out"));
    GstPad* pad = gst_element_get_static_pad(out.get(), "sink");
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, count, &played, nullptr);
    gst_object_unref(pad);
    Element playbin(gst_element_factory_make("playbin", nullptr));
    gst_object_ref_sink(playbin.get());
    gchar* uri = gst_filename_to_uri(path.toLocal8Bit().constData(), nullptr);
    g_object_set(playbin.get(), "uri", uri, "audio-sink", sink.get(), "video-sink",
                 gst_element_factory_make("fakesink", nullptr), nullptr);
    g_free(uri);
    gst_element_set_state(playbin.get(), GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(playbin.get());
    GstMessage* message = gst_bus_timed_pop_filtered(
        bus, kRunBound, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    played.error = !message || GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR;
    if (message)
        gst_message_unref(message);
    gst_object_unref(bus);
    gst_element_set_state(playbin.get(), GST_STATE_NULL);
    return played;
}

bool off(qint64 ms, qint64 expectedMs)
{
    return std::abs(double(ms - expectedMs)) > kTolerance * double(expectedMs);
}

// The fault is there when the sound that arrives, or its time stamps, miss the true length.
bool playsWrong(const QString& path, qint64 expectedMs)
{
    const Played played = playThrough(path);
    qInfo("sound %lld ms, stamped up to %lld ms, of %lld ms%s", played.soundMs, played.stampedMs,
          expectedMs, played.error ? ", error" : "");
    return played.error || off(played.soundMs, expectedMs) || off(played.stampedMs, expectedMs);
}

// GStreamer's duration of the file once playbin has prerolled it; none when it knows none.
std::optional<qint64> prerolledDuration(const QString& path)
{
    Element playbin(gst_element_factory_make("playbin", nullptr));
    gst_object_ref_sink(playbin.get());
    gchar* uri = gst_filename_to_uri(path.toLocal8Bit().constData(), nullptr);
    g_object_set(playbin.get(), "uri", uri, "audio-sink",
                 gst_element_factory_make("fakesink", nullptr), "video-sink",
                 gst_element_factory_make("fakesink", nullptr), nullptr);
    g_free(uri);
    gst_element_set_state(playbin.get(), GST_STATE_PAUSED);
    const bool prerolled = gst_element_get_state(playbin.get(), nullptr, nullptr, kRunBound) ==
                           GST_STATE_CHANGE_SUCCESS;
    gint64 duration = -1;
    const bool known = prerolled &&
                       gst_element_query_duration(playbin.get(), GST_FORMAT_TIME, &duration) &&
                       duration > 0;
    gst_element_set_state(playbin.get(), GST_STATE_NULL);
    if (!known)
        return std::nullopt;
    return qint64(duration / GST_MSECOND);
}

bool isDemuxer(GstElement* element)
{
    const gchar* klass = gst_element_class_get_metadata(GST_ELEMENT_GET_CLASS(element),
                                                        GST_ELEMENT_METADATA_KLASS);
    return klass && std::strstr(klass, "Demux");
}

// Every thread of this process onto one core, with the normal policy, or (idle) the calling
// thread with the lowest policy there is.
void pinThreads()
{
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_param normal{};
    for (const QString& task :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        sched_setaffinity(task.toInt(), sizeof one, &one);
        sched_setscheduler(task.toInt(), SCHED_OTHER, &normal);
    }
}

// Runs on the thread that brings a demuxer up, when the demuxer reaches PAUSED: its task has
// started, but waits for the stream lock that decodebin holds while it sends the first events;
// only after letting go of the lock does decodebin stop holding back the demuxer's errors, a
// few instructions later. Put below every other thread on the one core they share, this thread
// tends to lose the core to the demuxer's task the moment it lets go of the lock, so a demuxer
// that fails on the file fails inside that moment far more often than on its own (6 in 10
// instead of 1 in 7 here). No hook lies inside the moment itself, so the odds stay odds.
GstBusSyncReply yieldToDemuxer(GstBus*, GstMessage* message, gpointer)
{
    if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_STATE_CHANGED ||
        !GST_IS_ELEMENT(GST_MESSAGE_SRC(message)))
        return GST_BUS_PASS;
    GstState from = GST_STATE_VOID_PENDING, to = GST_STATE_VOID_PENDING;
    gst_message_parse_state_changed(message, &from, &to, nullptr);
    if (from == GST_STATE_READY && to == GST_STATE_PAUSED &&
        isDemuxer(GST_ELEMENT(GST_MESSAGE_SRC(message)))) {
        sched_param idle{};
        sched_setscheduler(0, SCHED_IDLE, &idle);
    }
    return GST_BUS_PASS;
}

// Brings playbin to PAUSED on a cut file, its demuxer held as above; true when neither an error
// nor the preroll came within the bound: the demuxer gave up and nobody said so.
bool stalls(const QString& path)
{
    Element playbin(gst_element_factory_make("playbin", nullptr));
    gst_object_ref_sink(playbin.get());
    gchar* uri = gst_filename_to_uri(path.toLocal8Bit().constData(), nullptr);
    g_object_set(playbin.get(), "uri", uri, "audio-sink",
                 gst_element_factory_make("fakesink", nullptr), "video-sink",
                 gst_element_factory_make("fakesink", nullptr), nullptr);
    g_free(uri);
    GstBus* bus = gst_element_get_bus(playbin.get());
    pinThreads();
    gst_bus_set_sync_handler(bus, yieldToDemuxer, nullptr, nullptr);
    gst_element_set_state(playbin.get(), GST_STATE_PAUSED);
    GstMessage* message = gst_bus_timed_pop_filtered(
        bus, 3 * GST_SECOND, GstMessageType(GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR));
    const bool stalled = message == nullptr;
    if (message)
        gst_message_unref(message);
    gst_element_set_state(playbin.get(), GST_STATE_NULL);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    return stalled;
}

// Set while an automatic video sink is brought up: whether any DRM sink logged a word, that is,
// was made and started on the graphics device.
bool g_drmSinkSeen = false;

void watchForDrmSink(GstDebugCategory*, GstDebugLevel, const gchar*, const gchar*, gint,
                     GObject* object, GstDebugMessage*, gpointer)
{
    if (!object || !GST_IS_ELEMENT(object))
        return;
    GstElementFactory* factory = gst_element_get_factory(GST_ELEMENT(object));
    if (factory && std::strcmp(GST_OBJECT_NAME(factory), "kmssink") == 0)
        g_drmSinkSeen = true;
}

// Brings autovideosink up where no window system answers (no DISPLAY, no WAYLAND_DISPLAY), as
// on a machine whose desktop has gone, and tells whether it tried the DRM sink.
bool autoSinkTriesDrm()
{
    const QByteArray display = qgetenv("DISPLAY"), wayland = qgetenv("WAYLAND_DISPLAY");
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    const GstDebugLevel before = gst_debug_get_default_threshold();
    gst_debug_set_threshold_for_name("kmssink", GST_LEVEL_LOG);
    gst_debug_set_threshold_for_name("GST_ERROR_SYSTEM", GST_LEVEL_WARNING);
    // The log functions are called past GStreamer's macros of the same names, which compare a
    // function with a data pointer (an error under clang's -Wpedantic); null stands for the
    // default log function, as those macros pass it.
    (gst_debug_remove_log_function)(nullptr); // keep the log out of the output
    (gst_debug_add_log_function)(watchForDrmSink, nullptr, nullptr);
    // DirectFB's sink, tried after the DRM sink, crashes a process without a console.
    if (GstPluginFeature* directFb = gst_registry_lookup_feature(gst_registry_get(),
                                                                 "dfbvideosink")) {
        gst_plugin_feature_set_rank(directFb, GST_RANK_NONE);
        gst_object_unref(directFb);
    }
    g_drmSinkSeen = false;
    Element sink(gst_element_factory_make("autovideosink", nullptr));
    gst_object_ref_sink(sink.get());
    gst_element_set_state(sink.get(), GST_STATE_READY);
    gst_element_set_state(sink.get(), GST_STATE_NULL);
    (gst_debug_remove_log_function)(watchForDrmSink);
    (gst_debug_add_log_function)(nullptr, nullptr, nullptr);
    gst_debug_unset_threshold_for_name("kmssink");
    gst_debug_unset_threshold_for_name("GST_ERROR_SYSTEM");
    gst_debug_set_default_threshold(before);
    if (!display.isNull())
        qputenv("DISPLAY", display);
    if (!wayland.isNull())
        qputenv("WAYLAND_DISPLAY", wayland);
    return g_drmSinkSeen;
}

bool hasFeature(const char* name, GstRank atLeast = GST_RANK_NONE)
{
    GstPluginFeature* feature = gst_registry_lookup_feature(gst_registry_get(), name);
    const bool found = feature && gst_plugin_feature_get_rank(feature) >= guint(atLeast);
    if (feature)
        gst_object_unref(feature);
    return found;
}

QString foreignFile(const char* name)
{
    for (const foreign::Entry& entry : foreign::entries()) {
        if (entry.name == QLatin1String(name))
            return foreign::fileFor(entry, nullptr);
    }
    return {};
}

} // namespace

class TestWorkarounds : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_cannot; // why a fault could not be tried here

    QString write(const char* name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        return corpus::writeBytes(path, bytes) ? path : QString();
    }

    std::optional<bool> cannot(const char* why)
    {
        m_cannot = QString::fromUtf8(why);
        return std::nullopt;
    }

    // 8-bit mono at 11,025 Hz: one second is an odd count of bytes, with its pad byte.
    std::optional<bool> oddWavData()
    {
        const QString path = write("odd.wav", corpus::wavBytes(1000, {11025, 1, 8}) + '\0');
        return playsWrong(path, 1000);
    }

    std::optional<bool> monoAdpcmStamps()
    {
        const QString path = foreignFile("ff-imaadpcm-mono-22050.wav");
        if (path.isEmpty())
            return cannot("ffmpeg could not make the mono ADPCM file");
        return playsWrong(path, 2000);
    }

    std::optional<bool> midiTempo()
    {
        if (!hasFeature("fluiddec"))
            return cannot("no MIDI synthesiser installed");
        return playsWrong(write("tempo.mid", midi::typeZeroSong()), midi::kSongMs);
    }

    // A plain synthesiser that names a file of its own to load, where upstream's names none and
    // searches the data folders (tests/formats/tst_nosoundfont shows what a user meets).
    std::optional<bool> fixedSoundfont()
    {
        if (!hasFeature("fluiddec"))
            return cannot("no MIDI synthesiser installed");
        Element synth(gst_element_factory_make("fluiddec", nullptr));
        if (!synth)
            return cannot("the MIDI synthesiser could not be made");
        gchar* soundfont = nullptr;
        g_object_get(synth.get(), "soundfont", &soundfont, nullptr);
        const bool named = soundfont != nullptr;
        if (named)
            qInfo("fluiddec's own soundfont: %s", soundfont);
        g_free(soundfont);
        return named;
    }

    // A format 1 song whose tempo track holds the tempo alone and ends at its first tick. The
    // fault is there when GStreamer knows no length, or a wrong one, once the song prerolled.
    std::optional<bool> midiLength()
    {
        if (!hasFeature("fluiddec"))
            return cannot("no MIDI synthesiser installed");
        const std::optional<qint64> ms = prerolledDuration(
            write("conductor.mid", midi::typeOneSong(false)));
        qInfo("GStreamer's length: %lld ms of %d ms", ms.value_or(-1), midi::kSteadySongMs);
        return !ms || off(*ms, midi::kSteadySongMs);
    }

    // The demuxer fails now and then in the moment the decoding bin hides its errors, the more
    // rarely the slower the machine, which is why the sanitizer build leaves this test out:
    // tries cuts of a movie's header until one stalls, 200 at most. With the odds that
    // yieldToDemuxer gives, the first few cuts stall where the fault is present.
    std::optional<bool> silentDemuxer()
    {
        const QString whole = m_dir.filePath(QStringLiteral("whole.avi"));
        if (!fixtures::makeAvi(whole, 1000))
            return cannot("no AVI could be made");
        QFile file(whole);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = file.readAll();
        constexpr int kTries = 200;
        for (int tried = 1; tried <= kTries; ++tried) {
            static constexpr int kCuts[] = {16, 256, 1024, 2048};
            if (stalls(write("cut.avi", bytes.left(kCuts[tried % 4])))) {
                qInfo("cut movie %d of at most %d never prerolled nor failed", tried, kTries);
                return true;
            }
        }
        qInfo("all %d cut movies prerolled or failed", kTries);
        return false;
    }

    // The automatic video sink tries every video sink by rank, the DRM sink among them.
    std::optional<bool> autoSinkProbing()
    {
        if (!hasFeature("kmssink"))
            return false;
        return autoSinkTriesDrm();
    }

private Q_SLOTS:
    void initTestCase()
    {
        gst_init(nullptr, nullptr);
        QVERIFY(m_dir.isValid());
    }

    void tableMatchesThisGStreamer_data()
    {
        QTest::addColumn<int>("row");
        for (const WorkaroundInfo& info : GstWorkarounds::table())
            QTest::newRow(info.name) << int(info.id);
    }

    void tableMatchesThisGStreamer()
    {
        QFETCH(int, row);
        const auto id = Workaround(row);
        std::optional<bool> observed;
        switch (id) {
        case Workaround::OddWavData: observed = oddWavData(); break;
        case Workaround::MonoAdpcmStamps: observed = monoAdpcmStamps(); break;
        case Workaround::MidiTempo: observed = midiTempo(); break;
        case Workaround::MidiLength: observed = midiLength(); break;
        case Workaround::SilentDemuxer: observed = silentDemuxer(); break;
        case Workaround::AutoSinkProbing: observed = autoSinkProbing(); break;
        case Workaround::FixedSoundfont: observed = fixedSoundfont(); break;
        }
        if (!observed)
            QSKIP(qPrintable(m_cannot));
        const bool present = *observed;
        const WorkaroundInfo& info = GstWorkarounds::info(id);
        gchar* version = gst_version_string();
        qInfo("%s: %s: fault %s (%s)", version, info.name, present ? "present" : "absent",
              info.fault);
        g_free(version);
        QCOMPARE(present, GstWorkarounds::needed(id));
    }
};

QTEST_MAIN(TestWorkarounds)
#include "tst_workarounds.moc"
