// What the desktop's media controls show of a file and how they move it: the tags and the
// cover of files that ffmpeg wrote, over the real MPRIS2 service on a private bus, and Seek
// and SetPosition by the MPRIS2 rules on the device that the buttons use.
#include "AppSession.h"
#include "ModalRecorder.h"
#include "MprisClient.h"
#include "PrivateBus.h"
#include "ServiceTest.h"
#include "TaggedFiles.h"

#include "app/DesktopLink.h"
#include "desktop/DesktopStart.h"
#include "desktop/MprisService.h"
#include "desktop/PlayerBridge.h"
#include "main_window/TForm1.h"
#include "toolkit/TApplication.h"

#include <QCryptographicHash>
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <climits>
#include <memory>

using namespace apptest;
using namespace desktoptest;

namespace {

// Fetched anew at each call, since each test has its own main window.
TMediaPlayer* player()
{
    return Form1->MediaPlayer1;
}

// The encoded form is used both to open a file and to compare with xesam:url, so the two must be
// built alike.
QString uri(const QString& path)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

// A string list inside a variant map can arrive still packed as a QDBusArgument, which
// toStringList() would not unpack. A missing property gives an empty list.
QStringList strings(const QVariant& value)
{
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QStringList>(value.value<QDBusArgument>());
    return value.toStringList();
}

// The newest value of each property, from every PropertiesChanged received.
QVariantMap announced(const MprisClient& client)
{
    // The changes are merged in the order they came, so a later value replaces an earlier one.
    QVariantMap latest;
    for (const QVariantMap& change : client.changes)
        latest.insert(change);
    return latest;
}

} // namespace

// ServiceTest supplies the bus, the session, the desktop and the client. This class adds a cache
// folder of its own, so that cover files can be counted and the user's real cache is left alone.
class TestMprisMeta : public ServiceTest {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void tagsAndCover_data();
    void tagsAndCover();
    void tagsGoWithTheirFile();
    void seekAndSetPosition_data();
    void seekAndSetPosition();
    void seekWhilePlayingKeepsPlaying();

private:
    void openAndPlay(const QString& path);
    void expectCover(const QVariantMap& metadata, bool cover) const;
    // Where the program is expected to put covers once XDG_CACHE_HOME points at m_cache.
    QString coverFolder() const { return m_cache.path() + QStringLiteral("/gorble-player"); }

    QTemporaryDir m_cache;
};

void TestMprisMeta::initTestCase()
{
    QVERIFY(startBus());
    QVERIFY(m_cache.isValid());
    // Set before init() starts a player, so that the first cover already goes to the temporary
    // folder.
    qputenv("XDG_CACHE_HOME", m_cache.path().toUtf8());
}

void TestMprisMeta::init()
{
    // The cache folder is shared by the whole run; emptying it lets a test count only the covers
    // it caused itself.
    QDir(coverFolder()).removeRecursively();
    QVERIFY(startPlayer());
}

void TestMprisMeta::cleanup()
{
    stopPlayer();
}

void TestMprisMeta::openAndPlay(const QString& path)
{
    const QDBusMessage reply = m_client->call(QStringLiteral("OpenUri"), {uri(path)});
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    // OpenUri answers before the file is opened; this performs the waiting open so that the
    // metadata can be read next.
    m_desktop->bridge()->runPending();
    QVERIFY(!m_desktop->bridge()->openPending());
}

// Tags and cover are separate columns because they can come apart: a file whose picture does not
// decode keeps its title, artist and album but shows no cover.
void TestMprisMeta::tagsAndCover_data()
{
    QTest::addColumn<int>("kind"); // a Tagged, or -1 for a WAV without tags
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("tagged");
    QTest::addColumn<bool>("cover");
    QTest::addRow("MP3, ID3v2 with APIC") << int(Tagged::Id3v2Mp3) << "tagged.mp3" << true << true;
    QTest::addRow("M4A, covr") << int(Tagged::CovrM4a) << "tagged.m4a" << true << true;
    QTest::addRow("MOV, user data") << int(Tagged::QuickTimeMov) << "tagged.mov" << true << false;
    QTest::addRow("WMA, content description")
        << int(Tagged::AsfWma) << "tagged.wma" << true << false;
    QTest::addRow("MP3, APIC that does not decode")
        << int(Tagged::BrokenPictureMp3) << "spoilt.mp3" << true << false;
    QTest::addRow("WAV without tags") << -1 << "plain tone.wav" << false << false;
}

void TestMprisMeta::tagsAndCover()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(bool, tagged);
    QFETCH(bool, cover);
    const QString path = m_session->path(name);
    // The WAV is made by the session and carries no tags; the other kinds are written with tags,
    // and a failure there shows the message in place of the empty string.
    if (kind < 0)
        QVERIFY(!m_session->wav(name, 3000).isEmpty());
    else
        QCOMPARE(writeTagged(Tagged(kind), path), QString()); // or what ffmpeg said
    openAndPlay(path);
    QCOMPARE(player()->Mode(), mpPlaying);

    const QVariantMap metadata = m_client->metadata();
    // Without a title tag the file name, suffix included, stands in for it; artist and album have
    // no such substitute.
    QCOMPARE(metadata.value("xesam:title").toString(), tagged ? kTagTitle : name);
    QCOMPARE(strings(metadata.value("xesam:artist")),
             tagged ? QStringList{kTagArtist} : QStringList());
    QCOMPARE(metadata.value("xesam:album").toString(), tagged ? kTagAlbum : QString());
    QCOMPARE(metadata.value("xesam:url").toString(), uri(path));
    expectCover(metadata, cover);
    // The desktop learnt them as they came.
    QTRY_VERIFY(!m_client->changes.isEmpty());
    // The signal must carry the same complete map that a client gets by asking.
    QCOMPARE(announced(*m_client).value("Metadata").toMap(), metadata);
    // The program's own windows name the file, whatever its tags say.
    QCOMPARE(Form1->Caption(), QStringLiteral("Bazzo Gorble's - ") + name);
    QCOMPARE(Application->Title(), QStringLiteral("Gorble's - ") + name);
}

// The cover's file: in the user's cache, named by the picture's hash, the picture itself.
void TestMprisMeta::expectCover(const QVariantMap& metadata, bool cover) const
{
    // A missing mpris:artUrl becomes an empty path here, so one comparison covers both the files
    // with a cover and those without.
    const QString art = QUrl(metadata.value("mpris:artUrl").toString()).toLocalFile();
    QCOMPARE(!art.isEmpty(), cover);
    if (!cover)
        return;
    // The name follows from the picture's bytes, so files with the same cover share one cache
    // file.
    const QByteArray hash =
        QCryptographicHash::hash(coverPicture(), QCryptographicHash::Sha256).toHex();
    QCOMPARE(art, coverFolder() + "/" + QString::fromLatin1(hash) + ".png");
    QFile file(art);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The bytes must be those of the embedded picture, not a version encoded again.
    QCOMPARE(file.readAll(), coverPicture());
    QVERIFY(!QImage(art).isNull());
}

// Another file, a file that fails and a file with the same cover: no tag of the file before
// is left, and a cover is written once.
void TestMprisMeta::tagsGoWithTheirFile()
{
    const QString first = m_session->path(QStringLiteral("first.mp3"));
    const QString again = m_session->path(QStringLiteral("again.mp3"));
    QCOMPARE(writeTagged(Tagged::Id3v2Mp3, first), QString());
    QCOMPARE(writeTagged(Tagged::Id3v2Mp3, again), QString());
    const QString bad = m_session->garbage(QStringLiteral("bad.mp3"));
    const QString plain = m_session->wav(QStringLiteral("plain.wav"), 2000);
    struct Step {
        QString path;
        QString title;
    };
    // A tagged file, an untagged one, a tagged one and one that fails, in that order: each file
    // without tags comes right after one with tags, where leftovers would show.
    for (const Step& step : {Step{first, kTagTitle}, Step{plain, "plain.wav"},
                             Step{again, kTagTitle}, Step{bad, "Bazzo Gorble.wav"}}) {
        openAndPlay(step.path);
        const QVariantMap metadata = m_client->metadata();
        QCOMPARE(metadata.value("xesam:title").toString(), step.title);
        const bool tagged = step.title == kTagTitle;
        // The keys must be absent altogether, not present with an empty value.
        QCOMPARE(metadata.contains("xesam:artist"), tagged);
        QCOMPARE(metadata.contains("xesam:album"), tagged);
        QCOMPARE(metadata.contains("mpris:artUrl"), tagged);
    }
    // Two different files with the same picture were opened, and still there is one cover on disk.
    QCOMPARE(QDir(coverFolder()).entryList(QDir::Files).size(), 1);
}

// A 10 s file stopped at 4 s. Offsets and positions in microseconds; -1: the position stays.
void TestMprisMeta::seekAndSetPosition_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<bool>("currentTrack"); // SetPosition: the open file's id, or a stale one
    QTest::addColumn<qlonglong>("value");
    QTest::addColumn<int>("expectedMs");
    // The offset is added to the 4 s: 4000 ms + 2,500,000 µs gives 6500 ms.
    QTest::addRow("Seek forward") << "Seek" << true << 2'500'000LL << 6500;
    QTest::addRow("Seek back") << "Seek" << true << -1'000'000LL << 3000;
    // 4 s - 60 s lies before the start, and Seek stops at 0. SetPosition treats a negative
    // position differently and ignores it, as a later row shows.
    QTest::addRow("Seek back past the start") << "Seek" << true << -60'000'000LL << 0;
    // 4 s + 6 s lands exactly on the end at 10000 ms, which is still allowed. The next row goes 1
    // ms further.
    QTest::addRow("Seek to the end") << "Seek" << true << 6'000'000LL << 10000;
    // By the MPRIS rules a Seek past the end acts like Next, and Next does nothing in this player,
    // so the position stays.
    QTest::addRow("Seek past the end") << "Seek" << true << 6'001'000LL << -1;
    // Adding the 4,000,000 µs already played to this offset would overflow 64 bits; it has to
    // count as past the end and not wrap round to a negative position.
    QTest::addRow("Seek by the most there is") << "Seek" << true << LLONG_MAX << -1;
    QTest::addRow("SetPosition") << "SetPosition" << true << 7'250'000LL << 7250;
    QTest::addRow("SetPosition to the start") << "SetPosition" << true << 0LL << 0;
    QTest::addRow("SetPosition past the end") << "SetPosition" << true << 10'001'000LL << -1;
    QTest::addRow("SetPosition, negative") << "SetPosition" << true << -1LL << -1;
    // An id that is not the open file's is ignored, so a late request meant for an earlier track
    // cannot move this one.
    QTest::addRow("SetPosition, another track") << "SetPosition" << false << 1'000'000LL << -1;
}

void TestMprisMeta::seekAndSetPosition()
{
    QFETCH(QString, method);
    QFETCH(bool, currentTrack);
    QFETCH(qlonglong, value);
    QFETCH(int, expectedMs);
    QVERIFY(
        apptest::opening().letsopen(m_session->wav(QStringLiteral("ten.wav"), 10000), player()));
    // The device is stopped, so the position stands still and can be compared exactly.
    player()->seek(4000);
    QCOMPARE(player()->Position(), 4000);
    QVERIFY(m_client->property("CanSeek").toBool());
    QVariantList args{value};
    // SetPosition takes the track id before the position, Seek only the offset. The id is passed
    // as an object path because the method's signature asks for that type.
    if (method == QLatin1String("SetPosition")) {
        const QVariant current = m_client->metadata().value("mpris:trackid");
        const QVariant stale = QVariant::fromValue(QDBusObjectPath("/org/gorble/player/track/0"));
        args.prepend(currentTrack ? current : stale);
    }
    QCOMPARE(m_client->call(method, args).type(), QDBusMessage::ReplyMessage);
    const int now = player()->Position();
    QCOMPARE(now, expectedMs < 0 ? 4000 : expectedMs);
    // The device counts in milliseconds and the bus in microseconds: 6500 becomes 6,500,000.
    QCOMPARE(m_client->property("Position").toLongLong(), qlonglong(now) * 1000);
    QCOMPARE(player()->Mode(), mpStopped);
    QCOMPARE(player()->EnabledButtons(), 385); // as the open left it
    MprisClient::settle();
    // A move that is carried out sends Seeked once with the new position; an ignored one sends
    // nothing, since clients would take the signal for a jump.
    const QList<qlonglong> seeked = expectedMs < 0 ? QList<qlonglong>()
                                                   : QList<qlonglong>{qlonglong(expectedMs) * 1000};
    QCOMPARE(m_client->seeked, seeked);
}

void TestMprisMeta::seekWhilePlayingKeepsPlaying()
{
    QVERIFY(!m_client->property("CanSeek").toBool()); // nothing open
    openAndPlay(m_session->wav(QStringLiteral("ten.wav"), 10000));
    QTRY_VERIFY(!m_client->changes.isEmpty());
    QCOMPARE(announced(*m_client).value("CanSeek").toBool(), true);
    const QVariant track = m_client->metadata().value("mpris:trackid");
    // The cast matters: a plain int would be sent as a 32-bit value, and the method takes a 64-bit
    // one.
    QCOMPARE(m_client->call("SetPosition", {track, qlonglong(8'000'000)}).type(),
             QDBusMessage::ReplyMessage);
    QCOMPARE(player()->Mode(), mpPlaying);
    MprisClient::settle();
    QCOMPARE(m_client->seeked.size(), 1);
    // The device plays on while the position is read, so up to 300 ms beyond the target is
    // accepted.
    QVERIFY(m_client->seeked.first() >= 8'000'000 && m_client->seeked.first() < 8'300'000);
    QTRY_VERIFY(player()->Position() > 8100);
    // Playback has gone on from 8 s: it neither fell back to where it was nor jumped to the end.
    QVERIFY(player()->Position() < 9500);
    QCOMPARE(player()->EnabledButtons(), 388);
    // About 2 s of the file are left after the move, well within the limit of 5 s.
    QTRY_VERIFY_WITH_TIMEOUT(player()->Mode() == mpStopped, 5000); // it plays on to the end
}

// The generated moc code follows at the end because the class above is declared in this source
// file.
QTEST_MAIN(TestMprisMeta)
#include "tst_mprismeta.moc"
