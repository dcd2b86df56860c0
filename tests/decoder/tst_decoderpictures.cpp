// A movie's pictures from the real gorble-decoder to the player: through the ring of slots in a
// memfd to a video appsrc beside the sound's, into videoconvert ! appsink, as fast as they
// come. Movies written by ffmpeg (motion JPEG in an AVI, H.264 in a MOV, a phone's turned
// H.264 and 10-bit HEVC, wide pixels, one without sound) arrive whole: every frame an
// in-process decode of the same file gives, at its turned size, the right colour in each
// quarter, times rising, and every slot back with the decoder at the end. A seek drops what
// was on its way; a decoder that lies about its slots is a damaged file.
#include "media/base/MciResults.h"
#include "media/decoder/DecoderProcess.h"
#include "media/gst/DecoderFeed.h"
#include "media/gst/GstErrors.h"

#include "DecoderFixtures.h"
#include "ForeignCorpus.h"
#include "MediaFixtures.h"

#include <QCoreApplication>
#include <QImage>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>
#include <QTransform>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>
#include <gst/video/video.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <vector>

using namespace decoderwire;
using Clock = std::chrono::steady_clock;
using decodertest::gone;

namespace {

// Four quarters, each of its own colour (yellow, green above red, black), so that a turn and a
// mirror image each put a different colour in each corner.
constexpr std::array<QRgb, 4> kQuarters = {qRgb(255, 255, 0), qRgb(0, 255, 0), qRgb(255, 0, 0),
                                           qRgb(0, 0, 0)};
QImage quarters()
{
    QImage image(2, 2, QImage::Format_RGB32);
    for (int i = 0; i < 4; ++i)
        image.setPixel(i % 2, i / 2, kQuarters[std::size_t(i)]);
    return image;
}

QRgb nearestQuarter(QRgb pixel)
{
    QRgb best = kQuarters[0];
    int bestDistance = INT_MAX;
    for (QRgb colour : kQuarters) {
        const int dr = qRed(pixel) - qRed(colour);
        const int dg = qGreen(pixel) - qGreen(colour);
        const int db = qBlue(pixel) - qBlue(colour);
        if (dr * dr + dg * dg + db * db < bestDistance) {
            bestDistance = dr * dr + dg * dg + db * db;
            best = colour;
        }
    }
    return best;
}

QImage cornersOf(const QImage& picture)
{
    QImage corners(2, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x)
            corners.setPixel(x, y,
                             nearestQuarter(picture.pixel(picture.width() * (1 + 2 * x) / 4,
                                                          picture.height() * (1 + 2 * y) / 4)));
    }
    return corners;
}

// ffmpeg's quarters, 3 s at 25 frames a second, with a tone unless `sound` says not.
QString recipe(QSize size, const QString& video, const QString& filters = {}, bool sound = true)
{
    return QStringLiteral(
               "ffmpeg -f lavfi -i \"color=c=black:s=%1x%2:r=25:d=3,geq=r='255*lt(X,W/2)'"
               ":g='255*lt(Y,H/2)':b=0%3\" %4 %5 %6 %7")
        .arg(size.width())
        .arg(size.height())
        .arg(filters,
             sound ? QStringLiteral("-f lavfi -i sine=frequency=440:duration=3") : QString(), video,
             sound ? QStringLiteral("-shortest") : QStringLiteral("-an"), QStringLiteral("%1"));
}

const QString kH264 = QStringLiteral("-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac");
const QString kMjpeg = QStringLiteral("-c:v mjpeg -q:v 2 -pix_fmt yuvj420p -c:a pcm_s16le");
const QString kHevc10 = QStringLiteral(
    "-c:v libx265 -preset ultrafast -tag:v hvc1 "
    "-x265-params log-level=error -pix_fmt yuv420p10le -c:a aac");

std::unique_ptr<DecoderProcess> decoderFor(const QString& path, std::uint32_t flags,
                                           const std::string& program = {})
{
    std::unique_ptr<DecoderProcess> decoder = DecoderProcess::start(
        program.empty() ? decodertest::decoderProgram() : program, nullptr);
    Message ready;
    if (!decoder ||
        decoder->next(ready, Clock::now() + std::chrono::seconds(5)) !=
            DecoderProcess::Next::Message ||
        ready.kind != Kind::Ready)
        return nullptr;
    return decodertest::handFile(std::move(decoder), path, flags);
}

GstElement* make(const char* factory)
{
    return gst_element_factory_make(factory, nullptr);
}

// The pictures as RGB, one QImage each, pulled from an appsink that keeps none of them.
GstElement* pictureSink()
{
    GstElement* sink = make("appsink");
    GstCaps* rgb = gst_caps_from_string("video/x-raw, format=(string)BGRx");
    g_object_set(sink, "sync", FALSE, "caps", rgb, "enable-last-sample", FALSE, nullptr);
    gst_caps_unref(rgb);
    return sink;
}

struct Seen {
    int count = 0;
    QSize size; // of every picture; empty when they differ
    bool rising = true;
    GstClockTime first = GST_CLOCK_TIME_NONE;
    QImage middle; // the corners of the picture half-way
};

Seen drain(GstElement* sink, GstClockTime from = 0)
{
    Seen pictures;
    GstClockTime last = GST_CLOCK_TIME_NONE;
    std::vector<QImage> corners;
    while (GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 10 * GST_SECOND)) {
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        const GstClockTime pts = GST_BUFFER_PTS(buffer);
        if (GST_CLOCK_TIME_IS_VALID(pts) && pts < from) {
            gst_sample_unref(sample);
            continue;
        }
        GstVideoInfo info;
        gst_video_info_from_caps(&info, gst_sample_get_caps(sample));
        const QSize size(GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info));
        pictures.size = pictures.count == 0 || pictures.size == size ? size : QSize();
        if (pictures.count == 0)
            pictures.first = pts;
        if (GST_CLOCK_TIME_IS_VALID(last) && !(pts > last))
            pictures.rising = false;
        last = pts;
        GstMapInfo map;
        if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            const QImage image(map.data, size.width(), size.height(),
                               int(GST_VIDEO_INFO_PLANE_STRIDE(&info, 0)), QImage::Format_RGB32);
            corners.push_back(cornersOf(image));
            gst_buffer_unmap(buffer, &map);
        }
        ++pictures.count;
        gst_sample_unref(sample);
    }
    if (!corners.empty())
        pictures.middle = corners[corners.size() / 2];
    return pictures;
}

// The same file decoded in this process, for what the decoder's pictures must match.
Seen reference(const QString& path, GstClockTime from = 0)
{
    GError* error = nullptr;
    const QByteArray line = "filesrc location=\"" + QFile::encodeName(path) +
                            "\" ! decodebin ! videoconvert ! videoflip video-direction=auto ! "
                            "appsink name=s sync=false caps=video/x-raw,format=BGRx";
    GstElement* pipeline = gst_parse_launch(line.constData(), &error);
    if (error)
        g_error_free(error);
    if (!pipeline)
        return {};
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "s");
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    Seen pictures = drain(sink, from);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
    return pictures;
}

// [appsrc ! audioconvert ! fakesink] and appsrc ! videoconvert ! appsink, fed by one decoder.
struct Movie {
    GstElement* pipeline = nullptr;
    GstAppSrc* sound = nullptr;
    GstAppSrc* video = nullptr;
    GstElement* sink = nullptr;
    pid_t decoder = -1;
    guint64 soundBytes = 0;

    // raw: the pictures straight into an appsink that keeps them (and so their slots).
    Movie(std::unique_ptr<DecoderProcess> process, bool withSound, bool withPictures,
          bool raw = false)
    {
        pipeline = gst_pipeline_new(nullptr);
        if (withSound) {
            GstElement* source = make("appsrc");
            GstElement* convert = make("audioconvert");
            GstElement* out = make("fakesink");
            g_object_set(out, "sync", FALSE, "signal-handoffs", TRUE, nullptr);
            g_signal_connect(
                out, "handoff",
                G_CALLBACK(+[](GstElement*, GstBuffer* buffer, GstPad*, gpointer bytes) {
                    *static_cast<guint64*>(bytes) += gst_buffer_get_size(buffer);
                }),
                &soundBytes);
            gst_bin_add_many(GST_BIN(pipeline), source, convert, out, nullptr);
            gst_element_link_many(source, convert, out, nullptr);
            sound = GST_APP_SRC(source);
        }
        if (withPictures) {
            GstElement* source = make("appsrc");
            GstElement* convert = make(raw ? "identity" : "videoconvert");
            sink = raw ? make("appsink") : pictureSink();
            gst_bin_add_many(GST_BIN(pipeline), source, convert, sink, nullptr);
            gst_element_link_many(source, convert, sink, nullptr);
            video = GST_APP_SRC(source);
        }
        decoder = process->pid();
        DecoderFeed::attach(sound, video, std::move(process), 1000, 3500);
    }
    ~Movie()
    {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
    }
    Movie(const Movie&) = delete;
    Movie& operator=(const Movie&) = delete;

    GstMessage* outcome(int ms)
    {
        GstBus* bus = gst_element_get_bus(pipeline);
        GstMessage* message = gst_bus_timed_pop_filtered(
            bus, GstClockTime(ms) * GST_MSECOND,
            GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_EOS));
        gst_object_unref(bus);
        return message;
    }
    GstMessageType end(int ms)
    {
        GstMessage* message = outcome(ms);
        const GstMessageType type = message ? GST_MESSAGE_TYPE(message) : GST_MESSAGE_UNKNOWN;
        if (type == GST_MESSAGE_ERROR) {
            GError* error = nullptr;
            gchar* detail = nullptr;
            gst_message_parse_error(message, &error, &detail);
            qWarning("%s (%s)", error->message, detail ? detail : "");
            g_error_free(error);
            g_free(detail);
        }
        if (message)
            gst_message_unref(message);
        return type;
    }
};

} // namespace

class TestDecoderPictures : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString made(const QString& name, const QString& how)
    {
        QString error;
        const QString path = foreign::fileFor({name, how, 3000, true, true}, &error);
        if (path.isEmpty())
            qWarning("%s: %s", qPrintable(name), qPrintable(error));
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        gst_init(nullptr, nullptr);
        gst_pb_utils_init();
        QVERIFY(m_dir.isValid());
    }

    // Every frame, at its size turned as the file says, the quarters' colours where they
    // belong, times rising, the sound to its end beside them, and every slot back at the end.
    void playsToTheEnd_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("recipe");
        QTest::addColumn<bool>("sound");
        QTest::addColumn<QSize>("stored"); // the pictures' size as they arrive
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<QImage>("corners");
        const QImage upright = quarters();
        const QImage quarter = upright.transformed(QTransform().rotate(90));
        const QSize phone(320, 180);
        QTest::newRow("avi-mjpeg") << "pictures-mjpeg.avi" << recipe(QSize(320, 240), kMjpeg)
                                   << true << QSize(320, 240) << QSize(320, 240) << upright;
        QTest::newRow("mov-h264") << "pictures-h264.mov" << recipe(phone, kH264) << true << phone
                                  << phone << upright;
        QTest::newRow("phone, a quarter turn")
            << "pictures-h264-rotate-90.mov"
            << QStringLiteral("turn 0 1 -1 0 ") + recipe(phone, kH264) << true << phone.transposed()
            << phone.transposed() << quarter;
        QTest::newRow("10-bit, a quarter turn")
            << "pictures-hevc10-rotate-90.mov"
            << QStringLiteral("turn 0 1 -1 0 ") + recipe(phone, kHevc10) << true
            << phone.transposed() << phone.transposed() << quarter;
        QTest::newRow("wide pixels") << "pictures-wide-pixels.mov"
                                     << recipe(QSize(360, 240), kH264, QStringLiteral(",setsar=2"))
                                     << true << QSize(360, 240) << QSize(720, 240) << upright;
        QTest::newRow("pictures alone") << "pictures-silent.mov" << recipe(phone, kH264, {}, false)
                                        << false << phone << phone << upright;
    }
    void playsToTheEnd()
    {
        QFETCH(QString, name);
        QFETCH(QString, recipe);
        QFETCH(bool, sound);
        QFETCH(QSize, stored);
        QFETCH(QSize, shown);
        QFETCH(QImage, corners);
        const QString path = made(name, recipe);
        QVERIFY(!path.isEmpty());
        const Seen expected = reference(path);
        QVERIFY(expected.count >= 70);

        Movie movie(decoderFor(path, decoderwire::Pictures), sound, true);
        gst_element_set_state(movie.pipeline, GST_STATE_PLAYING);
        const Seen got = drain(movie.sink);
        QCOMPARE(movie.end(5000), GST_MESSAGE_EOS);
        QCOMPARE(got.count, expected.count);
        QCOMPARE(got.size, stored);
        QVERIFY(got.rising);
        QCOMPARE(got.first, expected.first);
        QCOMPARE(got.middle, corners);
        const std::optional<DecoderFeed::ShownSize> size = DecoderFeed::shownSize(movie.video);
        QVERIFY(size);
        QCOMPARE(QSize(size->width, size->height), shown);
        if (sound)
            QVERIFY2(movie.soundBytes >= 2900 * 44100 / 1000 * 2, // mono, 16 bits at the least
                     qPrintable(QString::number(movie.soundBytes)));
        QCOMPARE(DecoderFeed::framesHeld(movie.video), 0);
    }

    // A file of one kind: the other appsrc null, or given and ended at once since the file has
    // nothing for it.
    void oneKind_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("sound");
        QTest::addColumn<bool>("pictures");
        QTest::addColumn<int>("frames");
        QTest::addColumn<bool>("samples");
        QTest::newRow("sound alone, no video appsrc") << "long.wav" << true << false << 0 << true;
        QTest::newRow("sound alone, both appsrcs") << "long.wav" << true << true << 0 << true;
        QTest::newRow("pictures alone, both appsrcs") << "silent" << true << true << 75 << false;
        QTest::newRow("movie, pictures held back") << "movie" << true << false << 0 << true;
    }
    void oneKind()
    {
        QFETCH(QString, file);
        QFETCH(bool, sound);
        QFETCH(bool, pictures);
        QFETCH(int, frames);
        QFETCH(bool, samples);
        QString path = m_dir.filePath(file);
        if (file == "long.wav")
            QVERIFY(fixtures::writeWav(path, 2000));
        else
            path = made(file == "silent" ? "pictures-silent.mov" : "pictures-h264.mov",
                        recipe(QSize(320, 180), kH264, {}, file != "silent"));
        QVERIFY(!path.isEmpty());
        Movie movie(decoderFor(path, SearchSoundfont | (pictures ? decoderwire::Pictures : 0u)),
                    sound, pictures);
        gst_element_set_state(movie.pipeline, GST_STATE_PLAYING);
        if (pictures)
            QCOMPARE(drain(movie.sink).count, frames);
        QCOMPARE(movie.end(10000), GST_MESSAGE_EOS);
        QCOMPARE(movie.soundBytes > 0, samples);
    }

    // A seek drops the frames of before it (none of them arrives, their slots come back) and
    // plays the rest of the movie, the first frame at the seek's place.
    void seeks()
    {
        const QString path = made("pictures-h264.mov", recipe(QSize(320, 180), kH264));
        QVERIFY(!path.isEmpty());
        const GstClockTime at = 1500 * GST_MSECOND;
        const Seen expected = reference(path, at);
        Movie movie(decoderFor(path, decoderwire::Pictures), true, true);
        gst_element_set_state(movie.pipeline, GST_STATE_PAUSED);
        QCOMPARE(gst_element_get_state(movie.pipeline, nullptr, nullptr, 5 * GST_SECOND),
                 GST_STATE_CHANGE_SUCCESS);
        QVERIFY(gst_element_seek_simple(movie.pipeline, GST_FORMAT_TIME,
                                        GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                        gint64(at)));
        gst_element_set_state(movie.pipeline, GST_STATE_PLAYING);
        const Seen got = drain(movie.sink);
        QCOMPARE(movie.end(5000), GST_MESSAGE_EOS);
        // From the picture that shows at the seek's place (the one that starts there or just
        // before it) to the end.
        QVERIFY2(got.first + 40 * GST_MSECOND >= at && got.first <= at,
                 qPrintable(QString::number(got.first)));
        QVERIFY2(got.count == expected.count || got.count == expected.count + 1,
                 qPrintable(QStringLiteral("%1 of %2").arg(got.count).arg(expected.count)));
        QVERIFY(got.rising);
        QCOMPARE(got.middle, quarters());
        QCOMPARE(DecoderFeed::framesHeld(movie.video), 0);
        // Played again from the start after its end, as the player rewinds.
        QVERIFY(gst_element_seek_simple(movie.pipeline, GST_FORMAT_TIME,
                                        GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                        0));
        QCOMPARE(drain(movie.sink).count, reference(path).count);
        QCOMPARE(movie.end(5000), GST_MESSAGE_EOS);
    }

    // A decoder that names a slot out of the ring, a frame larger than its slot or a slot the
    // player still holds is a damaged file (265), and it is killed; so is one that sends sound
    // without end while the pictures' appsrc reads (its sink has prerolled and takes no more:
    // it would fill the player's memory). One that tries to cut the ring short cannot (the
    // ring is sealed) and harms nothing: its frame arrives.
    void liesAboutItsSlots_data()
    {
        QTest::addColumn<QString>("lie");
        QTest::addColumn<bool>("damaged");
        QTest::newRow("slot out of range") << "slot out of range" << true;
        QTest::newRow("frame larger than its slot") << "frame larger than its slot" << true;
        QTest::newRow("slot sent twice") << "slot sent twice" << true;
        QTest::newRow("sound without end") << "sound without end" << true;
        QTest::newRow("ring cut short") << "ring cut short" << false;
    }
    void liesAboutItsSlots()
    {
        QFETCH(QString, lie);
        QFETCH(bool, damaged);
        QVERIFY(fixtures::writeWav(m_dir.filePath("any.wav"), 100));
        qputenv("GORBLE_LIE", lie.toUtf8());
        const std::string liar = (QCoreApplication::applicationDirPath() +
                                  QStringLiteral("/tst_lying_decoder"))
                                     .toStdString();
        std::unique_ptr<DecoderProcess> decoder = decoderFor(m_dir.filePath("any.wav"),
                                                             decoderwire::Pictures, liar);
        qunsetenv("GORBLE_LIE");
        QVERIFY(decoder);
        const bool flood = lie == "sound without end";
        Movie movie(std::move(decoder), flood, true, true);
        gst_element_set_state(movie.pipeline, flood ? GST_STATE_PAUSED : GST_STATE_PLAYING);
        if (!damaged) {
            GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(movie.sink),
                                                             5 * GST_SECOND);
            QVERIFY(sample);
            GstMapInfo map;
            QVERIFY(gst_buffer_map(gst_sample_get_buffer(sample), &map, GST_MAP_READ));
            // Mid grey, as the liar wrote it.
            QVERIFY(qAbs(int(map.data[0]) - 128) < 8);
            gst_buffer_unmap(gst_sample_get_buffer(sample), &map);
            gst_sample_unref(sample);
            QCOMPARE(movie.end(5000), GST_MESSAGE_EOS);
            QVERIFY(!gone(movie.decoder));
            return;
        }
        GstMessage* error = movie.outcome(10000);
        QVERIFY(error);
        QCOMPARE(DecoderFeed::framesHeld(movie.video), lie == "slot sent twice" ? 1 : 0);
        QCOMPARE(GST_MESSAGE_TYPE(error), GST_MESSAGE_ERROR);
        QCOMPARE(int(MciResults::of(GstErrors::fromMessage(error, nullptr, false)).code), 265);
        gst_message_unref(error);
        QTRY_VERIFY_WITH_TIMEOUT(gone(movie.decoder), 2000);
    }
};

QTEST_GUILESS_MAIN(TestDecoderPictures)
#include "tst_decoderpictures.moc"
