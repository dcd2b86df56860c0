// The decoder on the tests' FUSE share: a file whose reads fail (EIO) from half-way on decodes up
// to there and then says its read failed, before the end, as the player's own file feed says it
// (FileFeed::readFailed), so that the device stops where the sound stops with 266 as it does
// today; a file whose reads hang keeps its decoder waiting without a processor (no damaged file),
// and the pipeline's end lets it go at once.
#include "DecoderFixtures.h"
#include "HungShare.h"
#include "MediaFixtures.h"
#include "ShareTestMain.h"
#include "media/decoder/DecoderProcess.h"
#include "media/gst/DecoderFeed.h"
#include "media/gst/FileFeed.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <fcntl.h>
#include <unistd.h>

using namespace decoderwire;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kSongMs = 4000;

std::unique_ptr<DecoderProcess> decoderFor(const QString& path)
{
    std::unique_ptr<DecoderProcess> decoder = DecoderProcess::start(decodertest::decoderProgram(),
                                                                    nullptr);
    Message ready;
    if (!decoder || decoder->next(ready, Clock::now() + std::chrono::seconds(5)) !=
                        DecoderProcess::Next::Message)
        return nullptr;
    return decodertest::handFile(std::move(decoder), path, 0);
}

GstElement* chainOf(std::unique_ptr<DecoderProcess> decoder, GstElement** sink)
{
    GstElement* pipeline = gst_pipeline_new(nullptr);
    GstElement* source = gst_element_factory_make("appsrc", nullptr);
    GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
    *sink = gst_element_factory_make("appsink", nullptr);
    g_object_set(*sink, "sync", FALSE, nullptr);
    gst_bin_add_many(GST_BIN(pipeline), source, convert, *sink, nullptr);
    gst_element_link_many(source, convert, *sink, nullptr);
    DecoderFeed::attach(GST_APP_SRC(source), std::move(decoder), 300);
    return pipeline;
}

} // namespace

class TestDecoderShareFaults : public QObject {
    Q_OBJECT

    HungShare m_share;

private Q_SLOTS:
    void initTestCase()
    {
        gst_init(nullptr, nullptr);
        QVERIFY(m_share.start());
        QVERIFY(fixtures::writeWav(m_share.sourcePath("song.wav"), kSongMs));
    }

    void cleanup() { m_share.release(); }

    void readsThatFailEndTheSoundThere()
    {
        const qint64 size = QFileInfo(m_share.sourcePath("song.wav")).size();
        const qint64 failsFrom = 44 + (size - 44) / 2 / 4 * 4;
        m_share.setRule("song.wav", "eio", failsFrom);
        GstElement* sink = nullptr;
        GstElement* pipeline = chainOf(decoderFor(m_share.sharedPath("song.wav")), &sink);
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
        GstBus* bus = gst_element_get_bus(pipeline);
        bool toldReadFailed = false;
        bool ended = false;
        std::uint64_t bytes = 0;
        while (!ended) {
            while (GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 0)) {
                bytes += gst_buffer_get_size(gst_sample_get_buffer(sample));
                gst_sample_unref(sample);
            }
            GstMessage* message = gst_bus_timed_pop(bus, 100 * GST_MSECOND);
            if (!message)
                continue;
            QVERIFY2(GST_MESSAGE_TYPE(message) != GST_MESSAGE_ERROR, "an error instead of the end");
            if (FileFeed::readFailed(message))
                toldReadFailed = true;
            if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
                QVERIFY2(toldReadFailed, "the end came before the word that a read failed");
                ended = true;
            }
            gst_message_unref(message);
        }
        while (GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 0)) {
            bytes += gst_buffer_get_size(gst_sample_get_buffer(sample));
            gst_sample_unref(sample);
        }
        gst_object_unref(bus);
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
        // The sound up to the failing page, not a read's size before it.
        const std::int64_t readable = failsFrom - 44;
        QVERIFY2(std::int64_t(bytes) <= readable && std::int64_t(bytes) > readable - 4096,
                 qPrintable(QString("%1 of %2 bytes").arg(bytes).arg(readable)));
    }

    void readsThatHangAreWaitedFor()
    {
        m_share.setRule("song.wav", "hang", 64 * 1024);
        HungShare::Wake wake(m_share);
        GstElement* sink = nullptr;
        std::unique_ptr<DecoderProcess> decoder = decoderFor(m_share.sharedPath("song.wav"));
        QVERIFY(decoder);
        GstElement* pipeline = chainOf(std::move(decoder), &sink);
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
        GstBus* bus = gst_element_get_bus(pipeline);
        // Three times the feed's bound for a decoder that spins: no error, no end.
        GstMessage* nothing = gst_bus_timed_pop_filtered(
            bus, 1000 * GST_MSECOND, GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_EOS));
        QVERIFY(!nothing);
        gst_object_unref(bus);
        QElapsedTimer clock;
        clock.start();
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
        QVERIFY(clock.elapsed() < 500);
    }
};

int main(int argc, char** argv)
{
    return runOnShare<TestDecoderShareFaults>(argc, argv);
}

#include "tst_decodersharefaults.moc"
