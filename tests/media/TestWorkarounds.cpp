// Every fault of GStreamer that the player works around, tried on the machine's own GStreamer
// through GStreamer's plain path (playbin and the automatic sinks, none of the player's own
// chains). Each row says whether the fault is there, and fails when the player's table of
// workarounds says otherwise: a workaround that is no longer needed, or a fault that the
// table takes for mended, shows up on every release that runs this test.
#include "ForeignCorpus.h"
#include "FormatCorpus.h"
#include "MediaFixtures.h"
#include "MidiSongs.h"
#include "media/GstWorkarounds.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gst/gst.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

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
    qint64 soundMs = 0; // samples that arrived, as time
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
    qInfo("sound %lld ms, stamped up to %lld ms, of %lld ms%s", played.soundMs,
          played.stampedMs, expectedMs, played.error ? ", error" : "");
    return played.error || off(played.soundMs, expectedMs) || off(played.stampedMs, expectedMs);
}

// Brings playbin to PAUSED on a cut file; true when neither an error nor the preroll came
// within the bound: the demuxer gave up and nobody said so.
bool stalls(const QString& path)
{
    Element playbin(gst_element_factory_make("playbin", nullptr));
    gst_object_ref_sink(playbin.get());
    gchar* uri = gst_filename_to_uri(path.toLocal8Bit().constData(), nullptr);
    g_object_set(playbin.get(), "uri", uri, "audio-sink",
                 gst_element_factory_make("fakesink", nullptr), "video-sink",
                 gst_element_factory_make("fakesink", nullptr), nullptr);
    g_free(uri);
    gst_element_set_state(playbin.get(), GST_STATE_PAUSED);
    GstBus* bus = gst_element_get_bus(playbin.get());
    GstMessage* message = gst_bus_timed_pop_filtered(
        bus, 3 * GST_SECOND, GstMessageType(GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR));
    const bool stalled = message == nullptr;
    if (message)
        gst_message_unref(message);
    gst_object_unref(bus);
    gst_element_set_state(playbin.get(), GST_STATE_NULL);
    return stalled;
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

    // The demuxer fails now and then in the moment the decoding bin hides its errors, the more
    // rarely the slower the machine (1 cut in 40 to 140 under the sanitizers, 1 in 7 on 1.22,
    // 3 in 5 on 1.26): tries cuts of a movie's header until one stalls, 400 at most.
    std::optional<bool> silentDemuxer()
    {
        const QString whole = m_dir.filePath(QStringLiteral("whole.avi"));
        if (!fixtures::makeAvi(whole, 1000))
            return cannot("no AVI could be made");
        QFile file(whole);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = file.readAll();
        constexpr int kTries = 400;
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
    std::optional<bool> autoSinkProbing() { return hasFeature("kmssink", GST_RANK_MARGINAL); }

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
        case Workaround::SilentDemuxer: observed = silentDemuxer(); break;
        case Workaround::AutoSinkProbing: observed = autoSinkProbing(); break;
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
#include "TestWorkarounds.moc"
