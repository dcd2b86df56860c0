// QuickTime files may open with other atoms than the file type or the movie: padding (free,
// skip) or a preview (pnot, PICT) that older writers put in front. Each is known for a movie
// at once, so it is built with the video sink and its window and prerolled once, not first
// with its pictures held back and then a second time. Needs an X server (with_xvfb.sh), since
// only there are the pictures ever held back.
#include "MediaFixtures.h"
#include "PlayerProbe.h"
#include "media/TMediaPlayer.h"
#include "media/bytes/MediaProbe.h"
#include "media/gst/GstSetup.h"

#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <gst/gst.h>

#include <atomic>

namespace {

// Counts the pipelines the process makes, through GStreamer's tracing hooks: each preroll of
// a movie is one pipeline.
struct PipelineCounter {
    GstTracer parent;
};
struct PipelineCounterClass {
    GstTracerClass parent;
};
G_DEFINE_TYPE(PipelineCounter, pipeline_counter, GST_TYPE_TRACER)
void pipeline_counter_init(PipelineCounter*) {}
void pipeline_counter_class_init(PipelineCounterClass*) {}

std::atomic<int> g_pipelines{0};

// On whichever thread makes the element.
void onElementNew(GstTracer*, guint64, GstElement* element)
{
    if (GST_IS_PIPELINE(element))
        ++g_pipelines;
}

QByteArray atom(const char* type, const QByteArray& payload)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(8 + payload.size()), bytes.data());
    return bytes + QByteArray(type, 4) + payload;
}

QByteArray bigEndian16(const QList<int>& values)
{
    QByteArray bytes;
    for (int value : values) {
        bytes.append(char((value >> 8) & 0xFF));
        bytes.append(char(value & 0xFF));
    }
    return bytes;
}

// 28 bytes to stand where ffmpeg's ftyp (20) and wide (8) atoms stood, so that the offsets
// into the media data that the movie atom holds stay right.
QByteArray opening(const QByteArray& type)
{
    if (type == "pnot") // modified 0, version 0, the preview is PICT atom 1; then a wide atom
        return atom("pnot", QByteArray(6, '\0') + "PICT" + bigEndian16({1})) + atom("wide", {});
    if (type == "PICT") // a version 1 picture: size, frame 160 x 120, version, end, padding
        return atom("PICT", bigEndian16({20, 0, 0, 120, 160}) + QByteArray("\x11\x01\xff", 3) +
                                QByteArray(7, '\0'));
    return atom(type.constData(), QByteArray(20, '\0')); // free, skip: padding
}

// A movie of 1.5 s with sound, as ffmpeg writes a QuickTime file; what went wrong, if anything.
QString writeMovie(const QString& path)
{
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner",
                                                       "-loglevel",
                                                       "error",
                                                       "-nostdin",
                                                       "-y",
                                                       "-f",
                                                       "lavfi",
                                                       "-i",
                                                       "testsrc=s=160x120:r=15:d=1.5",
                                                       "-f",
                                                       "lavfi",
                                                       "-i",
                                                       "sine=f=440:r=22050:d=1.5",
                                                       "-shortest",
                                                       "-c:v",
                                                       "mjpeg",
                                                       "-c:a",
                                                       "pcm_s16be",
                                                       "-f",
                                                       "mov",
                                                       path});
    if (ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0)
        return {};
    return QStringLiteral("ffmpeg: ") + QString::fromLocal8Bit(ffmpeg.readAll());
}

} // namespace

class TestQuickTimeAtoms : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QByteArray m_movie; // as ffmpeg wrote it: ftyp, wide, mdat, moov

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server: run through with_xvfb.sh");
        QVERIFY(m_dir.isValid());
        const QString path = m_dir.filePath(QStringLiteral("written.mov"));
        const QString failed = writeMovie(path);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        m_movie = file.readAll();
        QCOMPARE(m_movie.mid(4, 4), QByteArray("ftyp"));
        QCOMPARE(m_movie.mid(20, 8), atom("wide", {}));
        GstSetup::ensure(); // GStreamer as the device sets it up, tracing included
        GstTracer* counter = GST_TRACER(g_object_new(pipeline_counter_get_type(), nullptr));
        gst_tracing_register_hook(counter, "element-new", G_CALLBACK(onElementNew));
    }

    void opensOnceAsAMovie_data()
    {
        QTest::addColumn<QByteArray>("type");
        for (const char* type : {"ftyp", "free", "skip", "pnot", "PICT"})
            QTest::newRow(type) << QByteArray(type);
    }

    void opensOnceAsAMovie()
    {
        QFETCH(QByteArray, type);
        const QString name = QStringLiteral("opens with %1.mov").arg(QString::fromLatin1(type));
        const QString path = m_dir.filePath(name);
        const QByteArray bytes = type == "ftyp" ? m_movie : opening(type) + m_movie.mid(28);
        QCOMPARE(bytes.size(), m_movie.size());
        QVERIFY(fixtures::writeBytes(path, bytes));
        QVERIFY(MediaProbe::probe(path, ProbeFacts{}).plan.likelyVideo);

        TMediaPlayer player;
        player.setDeviceOptions(fixtures::silentSinks(true, {}));
        const int before = g_pipelines;
        const QString failure = probe::openFailure(player, path);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(g_pipelines - before, 1);
        QVERIFY2(qAbs(player.Length() - 1500) <= 100, qPrintable(QString::number(player.Length())));

        player.Play();
        probe::pump(400);
        QPointer<QWidget> window = probe::movieWindow(name);
        QVERIFY2(window && window->isVisible(), "no window for the movie");
        const int colours = probe::colourCount(probe::shownPicture(window));
        QVERIFY2(colours >= 4, qPrintable(QString::number(colours)));
        const probe::Trace trace = probe::follow(player, 4000);
        QVERIFY(trace.ended);
        QVERIFY(!trace.backwards);
        QCOMPARE(player.Position(), player.Length());
    }
};

QTEST_MAIN(TestQuickTimeAtoms)
#include "tst_quicktimeatoms.moc"
