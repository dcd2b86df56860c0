#include "BadFiles.h"

#include "FormatCorpus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <sys/stat.h>

namespace badfiles {

namespace {

using corpus::Kind;

constexpr int kMediaMs = 1000;
constexpr int kLongPath = 4000;
constexpr int kWavHeader = 44;

const QString kNotFound = QStringLiteral("Cannot find the specified file");
const QString kFormat = QStringLiteral("not in a format");
const QString kDamaged = QStringLiteral("damaged");

struct Kinds {
    Kind kind;
    const char* name;
};

constexpr Kinds kEveryType[] = {
    {Kind::Wav, "wav"}, {Kind::Raw, "raw"}, {Kind::Wma, "wma"}, {Kind::Mid, "mid"},
    {Kind::Mp3, "mp3"}, {Kind::Avi, "avi"}, {Kind::Mov, "mov"}, {Kind::Qtw, "qtw"},
};

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray noise(int bytes, quint32 seed)
{
    QByteArray data(bytes, Qt::Uninitialized);
    QRandomGenerator(seed).fillRange(reinterpret_cast<quint32*>(data.data()), bytes / 4);
    return data;
}

// What a cut file does: a stream plays what is left (a WAV once its header is whole), a
// container whose index sits at its end (QuickTime) cannot open, and a file cut inside its
// header is unknown or damaged.
QString cutOutcome(Kind kind, int cut, bool half)
{
    if (kind == Kind::Raw || (kind == Kind::Wav && cut > kWavHeader))
        return {};
    if (half && kind != Kind::Mid && kind != Kind::Mov && kind != Kind::Qtw)
        return {};
    return kFormat + QStringLiteral("|") + kDamaged;
}

// Cut short at several lengths, and random bytes under the type's extension.
void addBrokenFiles(QList<Case>& cases, const QDir& dir, const Kinds& type)
{
    const QString ext = corpus::extension(type.kind);
    const QByteArray whole = readAll(dir.filePath(QStringLiteral("whole") + ext));
    const int half = int(whole.size() / 2);
    for (const int cut : {16, 256, half}) {
        if (cut > half)
            continue; // a short file (MIDI) is whole at 256 bytes
        const QString path = dir.filePath(QStringLiteral("cut %1").arg(cut) + ext);
        corpus::writeBytes(path, whole.left(cut));
        cases.append({QStringLiteral("%1 cut at %2 bytes").arg(type.name).arg(cut), path,
                      cutOutcome(type.kind, cut, cut == half)});
    }
    const QString random = dir.filePath(QStringLiteral("noise") + ext);
    corpus::writeBytes(random, noise(4096, quint32(type.kind) + 1));
    // Headerless sound has no wrong content: any bytes are samples.
    cases.append({QStringLiteral("%1 of random bytes").arg(type.name), random,
                  type.kind == Kind::Raw ? QString() : kFormat});
}

// Content decides, not the name: these play under another type's extension.
void addMisnamedFiles(QList<Case>& cases, const QDir& dir)
{
    const struct {
        const char* from;
        const char* to;
    } pairs[] = {{".wav", ".mp3"}, {".mp3", ".wav"}, {".avi", ".mid"},
                 {".mid", ".mov"}, {".wma", ".avi"}, {".mov", ".WMA"}};
    for (const auto& pair : pairs) {
        const QString from = QString::fromLatin1(pair.from);
        const QString target = dir.filePath(QStringLiteral("is %1 really").arg(from.mid(1)) +
                                            QString::fromLatin1(pair.to));
        QFile::copy(dir.filePath(QStringLiteral("whole") + from), target);
        cases.append({QStringLiteral("%1 named %2").arg(from, QString::fromLatin1(pair.to)), target,
                      QString()});
    }
}

QByteArray wavWithHeader(int channels, int rate, int bits)
{
    QByteArray bytes = corpus::wavBytes(kMediaMs);
    const auto put16 = [&](int at, int value) {
        bytes[at] = char(value & 0xFF);
        bytes[at + 1] = char((value >> 8) & 0xFF);
    };
    put16(22, channels);
    put16(24, rate & 0xFFFF);
    put16(26, rate >> 16);
    put16(34, bits);
    return bytes;
}

// Headers that lie: impossible sample formats, a song with no tracks.
void addLyingHeaders(QList<Case>& cases, const QDir& dir)
{
    const struct {
        const char* tag;
        QByteArray bytes;
        const char* ext;
        QString words;
    } files[] = {
        {"wav with no channels", wavWithHeader(0, 44100, 16), ".wav", kDamaged},
        {"wav with a rate of 0", wavWithHeader(2, 0, 16), ".wav", kDamaged},
        {"wav with 3-bit samples", wavWithHeader(2, 44100, 3), ".wav", kDamaged},
        // An empty song, like a WAV without samples: it opens with nothing to play.
        {"midi without tracks", QByteArray("MThd\0\0\0\6\0\0\0\0\0\x60", 14), ".mid", {}},
        {"midi track longer than the file",
         QByteArray("MThd\0\0\0\6\0\0\0\1\0\x60"
                    "MTrk\x7F\xFF\xFF\xFF\0\x90\x3C\x64",
                    26),
         ".mid", kDamaged},
    };
    for (const auto& file : files) {
        const QString path = dir.filePath(QString::fromLatin1(file.tag) +
                                          QString::fromLatin1(file.ext));
        corpus::writeBytes(path, file.bytes);
        cases.append({QString::fromLatin1(file.tag), path, file.words});
    }
}

// A good file at the end of a path of about 4000 characters, in folders of 200 each.
QString longPath(const QDir& dir, const QString& name)
{
    QString path = dir.path();
    while (path.size() + 201 + name.size() + 1 < kLongPath)
        path += QLatin1Char('/') + QString(200, QLatin1Char('d'));
    path += QLatin1Char('/') + QString(kLongPath - path.size() - name.size() - 1, QLatin1Char('e'));
    QDir().mkpath(path);
    return path + QLatin1Char('/') + name;
}

void addOddPaths(QList<Case>& cases, const QDir& dir)
{
    const QString whole = dir.filePath(QStringLiteral("whole.wav"));
    const QString empty = dir.filePath(QStringLiteral("empty.mp3"));
    corpus::writeBytes(empty, {});
    cases.append({QStringLiteral("empty file"), empty, QStringLiteral("empty")});
    const QString folder = dir.filePath(QStringLiteral("folder.wav"));
    dir.mkpath(folder);
    cases.append({QStringLiteral("folder"), folder, QStringLiteral("folder")});
    const QString fifo = dir.filePath(QStringLiteral("fifo without writer.wav"));
    ::mkfifo(QFile::encodeName(fifo).constData(), 0600);
    cases.append(
        {QStringLiteral("fifo without a writer"), fifo, QStringLiteral("not an ordinary file")});
    const QString device = dir.filePath(QStringLiteral("endless.mp3"));
    QFile::link(QStringLiteral("/dev/urandom"), device);
    cases.append(
        {QStringLiteral("link to /dev/urandom"), device, QStringLiteral("not an ordinary file")});
    const QString dangling = dir.filePath(QStringLiteral("dangling.wav"));
    QFile::link(dir.filePath(QStringLiteral("gone.wav")), dangling);
    cases.append({QStringLiteral("dangling link"), dangling, kNotFound});
    const QString longGood = longPath(dir, QStringLiteral("tone.wav"));
    QFile::copy(whole, longGood);
    cases.append({QStringLiteral("path of %1 characters").arg(longGood.size()), longGood, {}});
    cases.append({QStringLiteral("missing file at the end of a long path"),
                  longPath(dir, QStringLiteral("none.wav")), kNotFound});
    cases.append({QStringLiteral("name longer than the file system allows"),
                  dir.filePath(QString(300, QLatin1Char('n')) + QStringLiteral(".wav")),
                  kNotFound});
}

// Root reads every file whatever its mode, but a write-only attribute of the kernel's sysfs
// refuses a reader even then: a link to one is an unreadable file under a media name.
void addUnreadable(QList<Case>& cases, const QDir& dir)
{
    const QString attribute = QStringLiteral("/sys/bus/pci/rescan");
    QFile probeRead(attribute);
    if (!QFileInfo(attribute).isFile() || probeRead.open(QIODevice::ReadOnly))
        return;
    const QString link = dir.filePath(QStringLiteral("unreadable.wav"));
    QFile::link(attribute, link);
    cases.append({QStringLiteral("unreadable file"), link, QStringLiteral("denied")});
}

} // namespace

QStringList warmUp(const QString& dir)
{
    QStringList files;
    for (const Kinds& type : kEveryType) {
        const QString path = QDir(dir).filePath(QStringLiteral("whole") +
                                                corpus::extension(type.kind));
        if (!corpus::make(type.kind, path, kMediaMs))
            return {};
        files.append(path);
    }
    return files;
}

QList<Case> makeAll(const QString& dir)
{
    const QDir folder(dir);
    QList<Case> cases;
    for (const Kinds& type : kEveryType)
        addBrokenFiles(cases, folder, type);
    addMisnamedFiles(cases, folder);
    addLyingHeaders(cases, folder);
    addOddPaths(cases, folder);
    addUnreadable(cases, folder);
    return cases;
}

} // namespace badfiles
