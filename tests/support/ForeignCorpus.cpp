#include "ForeignCorpus.h"

#include "MidiSongs.h"
#include "TrackMatrix.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace foreign {

namespace {

// Two minutes for one tool run, after which it counts as failed; the longest sound to make is the
// hour in hour.wav.
constexpr int kToolTimeoutMs = 120000;
constexpr int kRepeats = 60; // ten seconds of MP3, sixty times over: ten minutes

// Both numbers are filled in here, so the text can go into a larger recipe with no open
// placeholder of its own: sine(22050, 2) gives "-f lavfi -i sine=f=440:r=22050:d=2".
QString sine(int rate, double seconds)
{
    return QStringLiteral("-f lavfi -i sine=f=440:r=%1:d=%2").arg(rate).arg(seconds);
}

QString testCard(double seconds)
{
    return QStringLiteral("-f lavfi -i testsrc=s=160x120:r=15:d=%1").arg(seconds);
}

// One entry per line of a table: name, ms, recipe.
Entry sound(const char* name, int ms, const QString& recipe, bool toEnd = false)
{
    return {QString::fromUtf8(name), recipe, ms, false, toEnd};
}

Entry movie(const char* name, const QString& codecs)
{
    // One arg call with four strings makes a single pass, so the "%1" put in place of %4 is not
    // filled again and stays open for run. Pictures and tone both last 2 seconds, which must agree
    // with the 2000 ms of the entry.
    return {QString::fromUtf8(name),
            QStringLiteral("ffmpeg %1 %2 -shortest %3 %4")
                .arg(testCard(2), sine(22050, 2), codecs, QStringLiteral("%1")),
            2000, true, false};
}

Entry ffWav(const char* name, int rate, int channels, const char* codec, double seconds = 2)
{
    // The output placeholder has to go in with the last call, since a further arg would fill it.
    // With 22050, 1 and "pcm_u8" the recipe becomes "ffmpeg -f lavfi -i sine=f=440:r=22050:d=2 -ac
    // 1 -c:a pcm_u8 %1".
    return sound(name, int(seconds * 1000),
                 QStringLiteral("ffmpeg %1 -ac %2 -c:a %3 %4")
                     .arg(sine(rate, seconds))
                     .arg(channels)
                     .arg(QString::fromUtf8(codec), QStringLiteral("%1")));
}

// `length` in sox's words: seconds, or a count of samples ("16001s").
Entry soxWav(const char* name, const char* format, int ms = 2000, const char* length = "2",
             bool toEnd = false)
{
    // sox wants the format options in front of the output file and the effects after it. `length`
    // goes to sox while `ms` is what the test expects; nothing derives one from the other, so
    // change them together.
    return sound(
        name, ms,
        QStringLiteral("sox -n %1 %2 synth %3 sine 440 vol 0.5")
            .arg(QString::fromUtf8(format), QStringLiteral("%1"), QString::fromUtf8(length)),
        toEnd);
}

Entry ffMp3(const char* name, int rate, int channels, const char* options)
{
    // The 3000 ms and the 3 seconds of the sine are the same length written twice.
    return sound(name, 3000,
                 QStringLiteral("ffmpeg %1 -ac %2 -c:a libmp3lame %3 %4")
                     .arg(sine(rate, 3))
                     .arg(channels)
                     .arg(QString::fromUtf8(options), QStringLiteral("%1")));
}

// The end matters: played to its end, the file must take its whole length. Mono ADPCM and
// MIDI songs whose tempo changes go through chains of the player's own (GStreamer 1.22 plays
// the first at twice its speed and times the second by its last tempo).
Entry toTheEnd(Entry entry)
{
    entry.toEnd = true;
    return entry;
}

QList<Entry> wavEntries()
{
    // Several entries have a data chunk of odd length, which RIFF follows with a pad byte: one
    // second of 8-bit mono at 11025 Hz is 11025 bytes, three channels or 24 bits make it 33075,
    // and 2.000125 seconds of mu-law at 8000 Hz are 16001. The hour at 8000 Hz, 8-bit mono, takes
    // 28.8 million bytes.
    return {
        soxWav("sox-u8-mono-11025.wav", "-r 11025 -c 1 -b 8", 1000, "1", true),
        sound("ff-u8-mono-11025.wav", 1000,
              QStringLiteral("ffmpeg %1 -c:a pcm_u8 -metadata title=Gorble %2")
                  .arg(sine(11025, 1), QStringLiteral("%1")),
              true),
        soxWav("sox-u8-3ch-11025.wav", "-r 11025 -c 3 -b 8", 1000, "1", true),
        soxWav("sox-s24-mono-11025-odd.wav", "-r 11025 -c 1 -b 24", 1000, "1", true),
        soxWav("sox-mulaw-8000-odd.wav", "-r 8000 -c 1 -e u-law", 2000, "2.000125", true),
        soxWav("sox-u8-stereo-11025.wav", "-r 11025 -c 2 -b 8"),
        soxWav("sox-u8-mono-8000.wav", "-r 8000 -c 1 -b 8"),
        ffWav("ff-u8-mono-22050.wav", 22050, 1, "pcm_u8"),
        soxWav("sox-s16-mono-11025.wav", "-r 11025 -c 1 -b 16"),
        ffWav("ff-s16-stereo-44100.wav", 44100, 2, "pcm_s16le"),
        ffWav("ff-s24-stereo-48000.wav", 48000, 2, "pcm_s24le"),
        soxWav("sox-s24-stereo-96000.wav", "-r 96000 -c 2 -b 24"),
        ffWav("ff-s32-stereo-96000.wav", 96000, 2, "pcm_s32le"),
        soxWav("sox-f32-stereo-44100.wav", "-r 44100 -c 2 -e floating-point -b 32"),
        ffWav("ff-f32-stereo-44100.wav", 44100, 2, "pcm_f32le"),
        ffWav("ff-s16-6ch-48000.wav", 48000, 6, "pcm_s16le"),
        soxWav("sox-mulaw-8000.wav", "-r 8000 -c 1 -e u-law"),
        ffWav("ff-alaw-8000.wav", 8000, 1, "pcm_alaw"),
        soxWav("sox-alaw-8000.wav", "-r 8000 -c 1 -e a-law"),
        toTheEnd(soxWav("sox-msadpcm-mono-22050.wav", "-r 22050 -c 1 -e ms-adpcm")),
        ffWav("ff-msadpcm-stereo-22050.wav", 22050, 2, "adpcm_ms"),
        toTheEnd(soxWav("sox-imaadpcm-mono-11025.wav", "-r 11025 -c 1 -e ima-adpcm")),
        toTheEnd(ffWav("ff-imaadpcm-mono-22050.wav", 22050, 1, "adpcm_ima_wav")),
        toTheEnd(ffWav("ff-gsm-mono-8000.wav", 8000, 1, "gsm_ms")),
        sound("odd-chunk-before-data.wav", 1000,
              QStringLiteral("oddchunk sox -n -r 11025 -c 1 -b 16 %1 synth 1 sine 440"), true),
        sound("hour.wav", 3600000,
              QStringLiteral("sox -n -r 8000 -c 1 -b 8 %1 synth 3600 sine 440 vol 0.5")),
    };
}

QList<Entry> mp3Entries()
{
    // A source of exactly one picture. A frame limit (-frames:v 1) would do on ffmpeg 5, but
    // ffmpeg 7 ends the whole file when its picture stream reaches the limit, after 26 ms of
    // sound.
    const QString picture = QStringLiteral(
        "-f lavfi -i nullsrc=s=800x800:r=1:d=1,geq=random(1)*255:random(2)*255:random(3)*255");
    // ten-minutes.mp3 is encoded without a Xing header and ID3v2 tag because its ten seconds are
    // copied end to end: a header would count the frames of one copy, and both would turn up again
    // in the middle of the sound. Its 600000 ms are 10 seconds times kRepeats.
    return {
        ffMp3("mpeg1-44100-cbr.mp3", 44100, 2, "-b:a 128k"),
        ffMp3("mpeg1-32000-mono.mp3", 32000, 1, "-b:a 64k"),
        ffMp3("mpeg2-22050-cbr.mp3", 22050, 2, "-b:a 64k"),
        ffMp3("mpeg2-16000-mono.mp3", 16000, 1, "-b:a 32k"),
        ffMp3("mpeg25-8000-mono.mp3", 8000, 1, "-b:a 8k"),
        ffMp3("mpeg25-11025-mono.mp3", 11025, 1, "-b:a 16k"),
        ffMp3("vbr-lame-header.mp3", 44100, 2, "-q:a 4"),
        ffMp3("vbr-no-header.mp3", 44100, 2, "-q:a 4 -write_xing 0"),
        ffMp3("cbr-id3v1.mp3", 44100, 2, "-b:a 128k -write_id3v1 1 -metadata title=Gorble"),
        sound("id3v2-picture.mp3", 3000,
              QStringLiteral("ffmpeg %1 %2 -map 0 -map 1 -c:a libmp3lame -b:a 128k -c:v png "
                             "-id3v2_version 3 -metadata:s:v comment=Cover %3")
                  .arg(sine(44100, 3), picture, QStringLiteral("%1"))),
        sound("ten-minutes.mp3", 600000,
              QStringLiteral("repeat ffmpeg %1 -ac 2 -c:a libmp3lame -b:a 128k -write_xing 0 "
                             "-id3v2_version 0 %2")
                  .arg(sine(44100, 10), QStringLiteral("%1"))),
    };
}

QList<Entry> otherEntries()
{
    // Filled with three strings in one call below, so that the "%1" given for the output stays
    // open.
    const QString wma = QStringLiteral("ffmpeg %1 -ac 2 -c:a %2 %3");
    // The MIDI recipes are plain keywords that make compares as a whole, so they must be spelled
    // the same in both places.
    return {
        sound("wmav1.wma", 2000,
              wma.arg(sine(22050, 2), QStringLiteral("wmav1"), QStringLiteral("%1"))),
        sound("wmav2.wma", 2000,
              wma.arg(sine(44100, 2), QStringLiteral("wmav2"), QStringLiteral("%1"))),
        movie("msmpeg4v2-mp3.avi", QStringLiteral("-c:v msmpeg4v2 -c:a libmp3lame")),
        movie("cinepak-u8.avi", QStringLiteral("-c:v cinepak -c:a pcm_u8")),
        movie("msvideo1-adpcm.avi",
              QStringLiteral("-c:v msvideo1 -pix_fmt rgb555le -c:a adpcm_ms")),
        movie("mpeg4-mp3.avi", QStringLiteral("-c:v mpeg4 -c:a libmp3lame")),
        movie("mpeg4-imaadpcm.avi", QStringLiteral("-c:v mpeg4 -c:a adpcm_ima_wav")),
        movie("mpeg4-u8.avi", QStringLiteral("-c:v mpeg4 -c:a pcm_u8")),
        movie("svq1.mov", QStringLiteral("-c:v svq1 -c:a adpcm_ima_qt")),
        movie("qtrle.mov", QStringLiteral("-c:v qtrle -c:a pcm_s16be")),
        movie("h264-aac.mov", QStringLiteral("-c:v libx264 -preset ultrafast -c:a aac")),
        sound("sound-only.mov", 2000,
              QStringLiteral("ffmpeg %1 -c:a aac %2").arg(sine(44100, 2), QStringLiteral("%1"))),
        toTheEnd(sound("type0-tempo-change.mid", midi::kSongMs, QStringLiteral("midi0"))),
        toTheEnd(sound("type1-tempo-change.mid", midi::kSongMs, QStringLiteral("midi1"))),
        sound("type1-steady.mid", midi::kSteadySongMs, QStringLiteral("midi1-steady"), true),
    };
}

bool run(const QString& commandLine, const QString& output, QString* error)
{
    // The path goes in before the line is split at blanks, so it must not hold any itself. The
    // first word is the program.
    QStringList args = QProcess::splitCommand(commandLine.arg(output));
    const QString program = args.takeFirst();
    // These go in front of the recipe's own options: -y overwrites without asking, -nostdin keeps
    // ffmpeg from waiting for input, and the log level leaves just errors for the message below.
    if (program == QLatin1String("ffmpeg"))
        args = QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                           QStringLiteral("error"), QStringLiteral("-nostdin"),
                           QStringLiteral("-y")} +
               args;
    QProcess tool;
    // The tools complain on standard error; merged, that text reaches readAll.
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(program, args);
    // waitForFinished is also false when the program could not be started. The exit code means
    // something only after a normal exit, hence the order of the tests.
    const bool done = tool.waitForFinished(kToolTimeoutMs) &&
                      tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    // `error` may be null. For a program that never started the message is its name with nothing
    // after the colon.
    if (!done && error)
        *error = program + QStringLiteral(": ") + QString::fromLocal8Bit(tool.readAll());
    // A tool can report success and still write nothing, so an empty file counts as a failure.
    return done && QFileInfo(output).size() > 0;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A three-byte chunk, with its pad byte, in front of the data chunk of a WAV that sox wrote.
bool withOddChunk(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    // Closed first, since writeFile opens the same path again and truncates it.
    file.close();
    // Takes the first "data" in the file for the chunk's name, so those four letters must not
    // occur earlier in the header.
    const qsizetype data = bytes.indexOf("data");
    if (data < 0)
        return false;
    // Four bytes of name, the size 3 in little-endian, three bytes of content and one pad byte
    // make 12. The size doesn't count the pad. The length is given because the text holds zero
    // bytes, and the literal is split so that "abc" is not read as part of the hex escape.
    bytes.insert(data, QByteArray("junk\x03\x00\x00\x00"
                                  "abc\x00",
                                  12));
    // The RIFF size leaves out the first 8 bytes and must grow with the insertion. A file that is
    // now 22106 bytes long gets 22098, or 0x5652, stored as 52 56 00 00 from offset 4.
    const quint32 riff = quint32(bytes.size() - 8);
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = char((riff >> (8 * i)) & 0xFF);
    return writeFile(path, bytes);
}

// MP3 frames may simply be joined: the file made by the rest of the recipe, kRepeats times.
bool repeated(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray once = file.readAll();
    file.close();
    // Ten seconds at 128 kbit/s are about 160,000 bytes, so the result is near 9.6 million, built
    // in memory before it is written.
    return writeFile(path, once.repeated(kRepeats));
}

// "turn a b c d <recipe>": the movie of the recipe with that matrix in its picture track's
// header, as a phone writes it (TrackMatrix.h).
bool turned(const QString& recipe, const QString& output, QString* error)
{
    const QStringList words = recipe.split(QLatin1Char(' '));
    if (words.size() < 5)
        return false;
    const movies::Matrix matrix{words[0].toInt(), words[1].toInt(), words[2].toInt(),
                                words[3].toInt()};
    if (!run(words.mid(4).join(QLatin1Char(' ')), output, error))
        return false;
    if (movies::setPictureMatrix(output, matrix))
        return true;
    if (error)
        *error = QStringLiteral("no picture track to turn in ") + output;
    return false;
}

bool make(const Entry& entry, const QString& output, QString* error)
{
    const QString recipe = entry.recipe;
    if (recipe == QLatin1String("midi0"))
        return writeFile(output, midi::typeZeroSong());
    if (recipe == QLatin1String("midi1"))
        return writeFile(output, midi::typeOneSong(true));
    if (recipe == QLatin1String("midi1-steady"))
        return writeFile(output, midi::typeOneSong(false));
    if (recipe.startsWith(QLatin1String("oddchunk ")))
        return run(recipe.mid(9), output, error) && withOddChunk(output);
    if (recipe.startsWith(QLatin1String("repeat ")))
        return run(recipe.mid(7), output, error) && repeated(output);
    if (recipe.startsWith(QLatin1String("turn ")))
        return turned(recipe.mid(5), output, error);
    return run(recipe, output, error);
}

} // namespace

QList<Entry> entries()
{
    return wavEntries() + mp3Entries() + otherEntries();
}

QString cacheDir()
{
    // GORBLE_MEDIA_CACHE has to be a string literal set by the build, as QStringLiteral needs one.
    const QString dir = QStringLiteral(GORBLE_MEDIA_CACHE);
    QDir().mkpath(dir);
    return dir;
}

QString fileFor(const Entry& entry, QString* error)
{
    // Just the recipe's text is hashed. A change to kRepeats, withOddChunk or the MIDI writers
    // leaves the name as it was, and a file already in the folder goes on being used until it is
    // deleted.
    const QByteArray hash =
        QCryptographicHash::hash(entry.recipe.toUtf8(), QCryptographicHash::Sha1).toHex();
    const QFileInfo named(entry.name);
    const QString path = QDir(cacheDir())
                             .filePath(named.completeBaseName() + QLatin1Char('-') +
                                       QString::fromLatin1(hash.left(8)) + QLatin1Char('.') +
                                       named.suffix());
    // QFileInfo gives size 0 for a missing file, so one test asks for both presence and content.
    if (QFileInfo(path).size() > 0)
        return path;
    // Made under a temporary name of this process first: an interrupted run leaves no half file
    // behind, and tests that run side by side never write into each other's file.
    const QString partial = path +
                            QStringLiteral(".part%1.").arg(QCoreApplication::applicationPid()) +
                            named.suffix();
    // The partial name still ends in the real suffix, as in "x-1a2b3c4d.wav.part77.wav", because
    // ffmpeg and sox choose the file format by it.
    QFile::remove(partial);
    // The final name appears only after make has succeeded, so a file found under it is a finished
    // one.
    if (!make(entry, partial, error) || !QFile::rename(partial, path)) {
        QFile::remove(partial);
        return {};
    }
    return path;
}

} // namespace foreign
