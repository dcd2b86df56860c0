// The words on the decoder's channel: every kind goes and comes back as it was, and a datagram
// that breaks any rule of its kind is refused, since a decoder that a file took over may send
// anything at all.
#include "media/decoder/DecoderWire.h"

#include <QTest>

#include <cstring>

using namespace decoderwire;

namespace {

// The epoch is fixed at 7, so rows differ only in the values they name. A refusal shows something
// about decode only if encode writes out whatever it is handed, so broken values go in here
// unchecked.
std::vector<std::uint8_t> datagramOf(Kind kind, std::uint32_t code, std::int64_t a, std::int64_t b,
                                     std::size_t payloadBytes)
{
    return encode({kind, code, 7, a, b, std::vector<std::uint8_t>(payloadBytes, 'x')});
}

// The format travels in the header's code and the shape's fields in the payload. A row can
// therefore break the one and leave the other whole.
std::vector<std::uint8_t> shapeDatagram(std::uint32_t format, PictureShape shape)
{
    return encode({Kind::PictureCaps, format, 7, 0, 0, payloadOf(shape)});
}

// The slot's index travels in the code, while the byte count sits in the payload beside a second
// FrameSlot field that stays at 3.
std::vector<std::uint8_t> frameDatagram(std::uint32_t slot, std::uint32_t bytes)
{
    return encode({Kind::Frame, slot, 7, 0, 40000000, payloadOf(FrameSlot{bytes, 3})});
}

// The good shape that the rows below break one field at a time. An I420 picture takes one and a
// half bytes a pixel, so 1280 * 720 * 3 / 2 = 1382400, the byte count the frame and ring rows use.
constexpr PictureShape kPhone{1280, 720, 1, 1, 30000, 1001};

// One field of a shape (clang-format 14 and 19 differ on the pointer to member spelled inline).
using ShapeField = decltype(&PictureShape::width);

// The shape is taken by value, so kPhone stays whole and the copy differs in one field. A refusal
// can then be laid to that field alone. ShapeField has the type of a pointer to width, so only
// members of width's type can be passed.
PictureShape with(PictureShape shape, ShapeField field, std::int32_t value)
{
    shape.*field = value;
    return shape;
}

} // namespace

// Qt Test calls each slot once per row of the _data slot that bears its name. No state is kept
// between rows, so a row can be added, moved or run alone without touching the others.
class TestDecoderWire : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Rows that must be taken, many of them sitting right on a limit whose far side is a row in
    // refused_data. The payload column holds a length only, and roundTrip() makes the bytes.
    void roundTrip_data()
    {
        // The types here must match both QFETCH and the values streamed into the rows, since Qt
        // Test checks them when the test runs. That is why the literals carry 0u and 0LL: a bare 0
        // would be an int in a quint32 or qint64 column.
        QTest::addColumn<int>("kind");
        QTest::addColumn<quint32>("code");
        QTest::addColumn<qint64>("a");
        QTest::addColumn<qint64>("b");
        QTest::addColumn<int>("payload");
        QTest::newRow("ready") << int(Kind::Ready) << quint32(NoNewPrivileges | Seccomp) << 0LL
                               << 0LL << 0;
        QTest::newRow("caps") << int(Kind::AudioCaps) << quint32(SampleFormat::F32LE) << 48000LL
                              << 6LL << 0;
        QTest::newRow("streams") << int(Kind::Streams) << 0u << 1LL << 1LL << 0;
        // -1 is the one negative length that is taken, meaning unknown; refused_data has -2 turned
        // away.
        QTest::newRow("unknown length") << int(Kind::Duration) << 0u << -1LL << 0LL << 0;
        // Lengths are in nanoseconds: 3600 * 1000000000 is far past 32 bits, so the LL on the
        // first factor keeps the product from overflowing.
        QTest::newRow("one hour") << int(Kind::Duration) << 0u << 3600LL * 1000000000 << 0LL << 0;
        QTest::newRow("tag") << int(Kind::Tag) << quint32(TagKind::Artist) << 0LL << 0LL << 12;
        QTest::newRow("longest tag")
            << int(Kind::Tag) << quint32(TagKind::Title) << 0LL << 0LL << int(kMaxTextBytes);
        // For a tag, a is the value's place among several of its kind, counted from 0, so 1 is the
        // second artist.
        QTest::newRow("second artist")
            << int(Kind::Tag) << quint32(TagKind::Artist) << 1LL << 0LL << 6;
        // For a cover, a is the size of the whole picture and b is where this part starts. The two
        // parts here join without a gap: 65536 + 34464 = 100000.
        QTest::newRow("cover, first part") << int(Kind::Cover) << 0u << 100000LL << 0LL << 65536;
        QTest::newRow("cover, last part") << int(Kind::Cover) << 0u << 100000LL << 65536LL << 34464;
        // The part starts one byte before the end and is one byte long, so it ends exactly at the
        // largest size. A check that refused an end equal to the size would fail here.
        QTest::newRow("largest cover, one byte")
            << int(Kind::Cover) << 0u << qint64(kMaxCoverBytes) << qint64(kMaxCoverBytes - 1) << 1;
        QTest::newRow("samples") << int(Kind::Audio) << 0u << 1000LL << 20LL << 4096;
        // -1 is allowed for both times of a block, as an unknown one; the row with -5 in
        // refused_data shows that other negative values are not.
        QTest::newRow("largest block")
            << int(Kind::Audio) << 0u << -1LL << -1LL << int(kMaxAudioBytes);
        QTest::newRow("end") << int(Kind::Eos) << 0u << 0LL << 0LL << 0;
        QTest::newRow("error") << int(Kind::Error) << quint32(ErrorDomain::Stream) << 1LL << 1LL
                               << 30;
        // An Open without a payload is valid: a player with no chain and no ranks to send need not
        // say so.
        QTest::newRow("open") << int(Kind::Open) << quint32(SearchSoundfont) << 0LL << 0LL << 0;
        QTest::newRow("seek") << int(Kind::Seek) << 0u << 1500000000LL << 0LL << 0;
    }
    void roundTrip()
    {
        QFETCH(int, kind);
        QFETCH(quint32, code);
        QFETCH(qint64, a);
        QFETCH(qint64, b);
        QFETCH(int, payload);
        // The payload needs its round brackets: they make that many bytes of 'p', where braces
        // would make a list of two bytes.
        const Message sent{Kind(kind), code, 7, a, b, std::vector<std::uint8_t>(payload, 'p')};
        const std::vector<std::uint8_t> datagram = encode(sent);
        const std::optional<Message> got = decode(datagram);
        // QVERIFY leaves the slot when it fails, so got is not dereferenced below when decode
        // refused the datagram.
        QVERIFY(got);
        QCOMPARE(int(got->kind), kind);
        QCOMPARE(got->code, code);
        QCOMPARE(got->epoch, 7u);
        QCOMPARE(got->a, a);
        QCOMPARE(got->b, b);
        QVERIFY(got->payload == sent.payload);
    }

    // Each row should break one rule and keep the others, or it could pass for the wrong reason.
    // The caps rows use code 2 for that: it lies within the list of formats, whose outsides are 0
    // and 7.
    void refused_data()
    {
        QTest::addColumn<std::vector<std::uint8_t>>("datagram");
        QTest::newRow("empty") << std::vector<std::uint8_t>{};
        // This starts from an end that decode takes and drops its last byte. With no payload, that
        // leaves the header itself one byte short.
        std::vector<std::uint8_t> cut = datagramOf(Kind::Eos, 0, 0, 0, 0);
        cut.pop_back();
        QTest::newRow("header cut short") << cut;
        QTest::newRow("unknown kind") << datagramOf(Kind(99), 0, 0, 0, 0);
        QTest::newRow("kind zero") << datagramOf(Kind(0), 0, 0, 0, 0);
        std::vector<std::uint8_t> reserved = datagramOf(Kind::Eos, 0, 0, 0, 0);
        // The datagram is changed after encoding, since Message has no field through which this
        // byte could be set.
        reserved[12] = 1;
        QTest::newRow("reserved field set") << reserved;
        QTest::newRow("unknown sample format") << datagramOf(Kind::AudioCaps, 0, 44100, 2, 0);
        QTest::newRow("format past the list") << datagramOf(Kind::AudioCaps, 7, 44100, 2, 0);
        QTest::newRow("rate zero") << datagramOf(Kind::AudioCaps, 2, 0, 2, 0);
        QTest::newRow("rate negative") << datagramOf(Kind::AudioCaps, 2, -44100, 2, 0);
        QTest::newRow("rate huge") << datagramOf(Kind::AudioCaps, 2, kMaxRate + 1, 2, 0);
        QTest::newRow("no channels") << datagramOf(Kind::AudioCaps, 2, 44100, 0, 0);
        QTest::newRow("channels huge") << datagramOf(Kind::AudioCaps, 2, 44100, 1LL << 40, 0);
        QTest::newRow("caps with a payload") << datagramOf(Kind::AudioCaps, 2, 44100, 2, 4);
        QTest::newRow("streams negative") << datagramOf(Kind::Streams, 0, -1, 0, 0);
        QTest::newRow("streams huge") << datagramOf(Kind::Streams, 0, 1, 1000, 0);
        QTest::newRow("length below unknown") << datagramOf(Kind::Duration, 0, -2, 0, 0);
        QTest::newRow("unknown tag") << datagramOf(Kind::Tag, 0, 0, 0, 3);
        QTest::newRow("tag past the list") << datagramOf(Kind::Tag, 7, 0, 0, 3);
        QTest::newRow("tag too long") << datagramOf(Kind::Tag, 1, 0, 0, kMaxTextBytes + 1);
        QTest::newRow("tag value before the first") << datagramOf(Kind::Tag, 1, -1, 0, 3);
        // Values are counted from 0, so the last place is kMaxTagValues - 1 and kMaxTagValues
        // itself is the first one refused.
        QTest::newRow("too many tag values") << datagramOf(Kind::Tag, 2, kMaxTagValues, 0, 3);
        QTest::newRow("cover empty") << datagramOf(Kind::Cover, 0, 10, 0, 0);
        QTest::newRow("cover of no size") << datagramOf(Kind::Cover, 0, 0, 0, 1);
        QTest::newRow("cover too large") << datagramOf(Kind::Cover, 0, kMaxCoverBytes + 1, 0, 1);
        // A part may not start at the end: with size 10, offset 10 leaves no room for its one
        // byte.
        QTest::newRow("cover part past its end") << datagramOf(Kind::Cover, 0, 10, 10, 1);
        QTest::newRow("cover part before its start") << datagramOf(Kind::Cover, 0, 10, -1, 1);
        // The start at 8 is within the 10 bytes, but 8 + 3 = 11 is not. The offset and the length
        // have to be judged together.
        QTest::newRow("cover part longer than the rest") << datagramOf(Kind::Cover, 0, 10, 8, 3);
        QTest::newRow("samples empty") << datagramOf(Kind::Audio, 0, 0, 0, 0);
        QTest::newRow("samples too many") << datagramOf(Kind::Audio, 0, 0, 0, kMaxAudioBytes + 1);
        QTest::newRow("samples before time") << datagramOf(Kind::Audio, 0, -5, 0, 8);
        QTest::newRow("end with a payload") << datagramOf(Kind::Eos, 0, 0, 0, 1);
        QTest::newRow("error domain zero") << datagramOf(Kind::Error, 0, 1, 0, 0);
        QTest::newRow("error domain past") << datagramOf(Kind::Error, 6, 1, 0, 0);
        // Cut down to 32 bits, 1LL << 40 would become 0, so the range has to be checked on the
        // 64-bit value before it is narrowed.
        QTest::newRow("error code huge") << datagramOf(Kind::Error, 4, 1LL << 40, 0, 0);
        QTest::newRow("missing flag not 0 or 1") << datagramOf(Kind::Error, 4, 1, 2, 0);
        QTest::newRow("error text too long") << datagramOf(Kind::Error, 4, 1, 0, kMaxTextBytes + 1);
        QTest::newRow("ready with unknown layers") << datagramOf(Kind::Ready, 1u << 5, 0, 0, 0);
        QTest::newRow("open with unknown flags") << datagramOf(Kind::Open, 4, 0, 0, 0);
        // Unlike in a length or a block's time, -1 has no meaning of its own in a seek.
        QTest::newRow("seek before the start") << datagramOf(Kind::Seek, 0, -1, 0, 0);
    }
    void refused()
    {
        QFETCH(std::vector<std::uint8_t>, datagram);
        QVERIFY(!decode(datagram));
    }

    // The pictures' words: their caps within the bounds a slot is made for, frames and slots
    // within the ring; anything past them is refused before the player sizes or maps a thing.
    void pictures_data()
    {
        QTest::addColumn<std::vector<std::uint8_t>>("datagram");
        QTest::addColumn<bool>("taken");
        using S = PictureShape;
        const auto i420 = std::uint32_t(PictureFormat::I420);
        QTest::newRow("720p") << shapeDatagram(i420, kPhone) << true;
        // Both sides may be at the limit at once. The rate of 0 over 1 is taken too: only the
        // denominator must not be zero.
        QTest::newRow("largest") << shapeDatagram(i420,
                                                  {kMaxPictureSide, kMaxPictureSide, 1, 1, 0, 1})
                                 << true;
        QTest::newRow("unknown format") << shapeDatagram(2, kPhone) << false;
        QTest::newRow("no width") << shapeDatagram(i420, with(kPhone, &S::width, 0)) << false;
        QTest::newRow("too wide") << shapeDatagram(i420,
                                                   with(kPhone, &S::width, kMaxPictureSide + 1))
                                  << false;
        QTest::newRow("negative height")
            << shapeDatagram(i420, with(kPhone, &S::height, -720)) << false;
        QTest::newRow("pixels of no width")
            << shapeDatagram(i420, with(kPhone, &S::aspectNumerator, 0)) << false;
        QTest::newRow("rate over nothing")
            << shapeDatagram(i420, with(kPhone, &S::rateDenominator, 0)) << false;
        QTest::newRow("rate huge")
            << shapeDatagram(i420, with(kPhone, &S::rateNumerator, kMaxRatioTerm + 1)) << false;
        // The header is whole here and the payload is one byte short of a PictureShape, so it is
        // the payload's size that must be checked before the shape is read.
        std::vector<std::uint8_t> cut = shapeDatagram(i420, kPhone);
        cut.pop_back();
        QTest::newRow("caps cut short") << cut << false;
        QTest::newRow("frame") << frameDatagram(0, 1382400) << true;
        QTest::newRow("frame in the last slot there may be")
            << frameDatagram(std::uint32_t(kMaxSlots - 1), 1) << true;
        // A frame's code is an index, so kMaxSlots is already one too far. A ring's code is a
        // count, and its row below therefore goes to kMaxSlots + 1.
        QTest::newRow("frame in a slot past any ring")
            << frameDatagram(std::uint32_t(kMaxSlots), 1) << false;
        QTest::newRow("frame of nothing") << frameDatagram(0, 0) << false;
        QTest::newRow("frame past the largest")
            << frameDatagram(0, std::uint32_t(kMaxFrameBytes + 1)) << false;
        // For a ring, code is the number of slots and a the bytes in each.
        QTest::newRow("ring") << encode({Kind::Ring, 8, 0, 1382400, 1, {}}) << true;
        QTest::newRow("ring of no slots") << encode({Kind::Ring, 0, 0, 1382400, 1, {}}) << false;
        QTest::newRow("ring of too many slots")
            << encode({Kind::Ring, std::uint32_t(kMaxSlots + 1), 0, 1382400, 1, {}}) << false;
        QTest::newRow("ring of empty slots") << encode({Kind::Ring, 8, 0, 0, 1, {}}) << false;
        QTest::newRow("free") << encode({Kind::Free, 3, 0, 0, 1, {}}) << true;
        QTest::newRow("free past any ring")
            << encode({Kind::Free, std::uint32_t(kMaxSlots), 0, 0, 1, {}}) << false;
        // The code of an end says which stream is over: 0 is taken in roundTrip_data, Pictures
        // here, and 2 names no stream.
        QTest::newRow("end of pictures")
            << encode({Kind::Eos, std::uint32_t(Stream::Pictures), 0, 0, 0, {}}) << true;
        QTest::newRow("end of a third kind") << encode({Kind::Eos, 2, 0, 0, 0, {}}) << false;
        QTest::newRow("open for pictures")
            << encode({Kind::Open, SearchSoundfont | Pictures, 0, 0, 0, {}}) << true;
    }
    void pictures()
    {
        QFETCH(std::vector<std::uint8_t>, datagram);
        QFETCH(bool, taken);
        const std::optional<Message> message = decode(datagram);
        QCOMPARE(bool(message), taken);
        if (message && message->kind == Kind::PictureCaps) {
            const PictureShape shape = message->shape();
            PictureShape sent{};
            // The sent shape is read straight from the bytes behind the header, so shape() is
            // compared with what travelled. Copying avoids reading a struct from an address that
            // may not be aligned for it.
            std::memcpy(&sent, datagram.data() + kHeaderBytes, sizeof sent);
            QCOMPARE(shape.width, sent.width);
            QCOMPARE(shape.rateDenominator, sent.rateDenominator);
        }
    }

    // A missing plug-in's media type is checked character by character: nothing but a plain
    // type and subtype reaches the caps the player makes of it.
    void missingPlugin_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("taken");
        QTest::newRow("plain") << QByteArray("audio/x-midi-event\nMIDI decoder") << true;
        // The newline is what divides the type from the name. The name may be empty, but the
        // newline may not be left out, as the next row shows.
        QTest::newRow("no name") << QByteArray("audio/x-wma\n") << true;
        QTest::newRow("no newline") << QByteArray("audio/x-wma") << false;
        QTest::newRow("no subtype") << QByteArray("audio/\nx") << false;
        QTest::newRow("no type") << QByteArray("/x-wma\nx") << false;
        QTest::newRow("no slash") << QByteArray("audio\nx") << false;
        QTest::newRow("two slashes") << QByteArray("audio/x/y\nx") << false;
        // In a caps string a comma starts a list of fields, so a type that carried one could add
        // fields of its own.
        QTest::newRow("caps fields") << QByteArray("audio/x-wma, rate=(int)1\nx") << false;
        QTest::newRow("a blank") << QByteArray("audio/x wma\nx") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void missingPlugin()
    {
        QFETCH(QByteArray, payload);
        QFETCH(bool, taken);
        const std::optional<Message> got = decode(
            encode({Kind::Missing, 0, 0, 0, 0,
                    std::vector<std::uint8_t>(payload.begin(), payload.end())}));
        QCOMPARE(bool(got), taken);
        // Type and name joined again must give the payload byte for byte, which shows that it was
        // split at the newline and nothing was lost.
        if (got)
            QCOMPARE(QByteArray::fromStdString(got->missingType() + "\n" + got->missingName()),
                     payload);
    }

    void sampleBytesOfEveryFormat()
    {
        QCOMPARE(sampleBytes(SampleFormat::U8), 1);
        QCOMPARE(sampleBytes(SampleFormat::S16LE), 2);
        // S24LE is packed in three bytes; GStreamer's 24-bit format in four-byte words is a
        // different one.
        QCOMPARE(sampleBytes(SampleFormat::S24LE), 3);
        QCOMPARE(sampleBytes(SampleFormat::S32LE), 4);
        QCOMPARE(sampleBytes(SampleFormat::F32LE), 4);
        QCOMPARE(sampleBytes(SampleFormat::F64LE), 8);
    }

    // What the player says with its Open: its own chain for a file its probe read, and the
    // ranks it changed; both come back whole, and an Open whose words break the rules is refused
    // with the rest of the datagram.
    void openOptionsRoundTrip()
    {
        // Two chains, one of plain samples and one of blocks, fill different fields. Those a chain
        // leaves alone, such as decoder, must come back at their defaults.
        OpenOptions samples;
        samples.chain = OwnChain{};
        samples.chain->format = "mulaw";
        samples.chain->pcmFormat = "s16le";
        samples.chain->rate = 8000;
        samples.chain->channels = 1;
        samples.chain->offset = 58;
        samples.chain->size = 16001;
        // 0 is the rank at which GStreamer's automatic choice passes an element by, and 257 is one
        // above its primary rank of 256. The list is compared whole, so its order counts as well.
        samples.ranks = {{"mpg123audiodec", 0}, {"avdec_mp3", 257}};
        OpenOptions blocks;
        blocks.chain = OwnChain{};
        blocks.chain->blocks = true;
        blocks.chain->media = "audio/x-adpcm";
        blocks.chain->layout = "microsoft";
        blocks.chain->blockAlign = 1024;
        blocks.chain->samplesPerBlock = 2036;
        blocks.chain->rate = 22050;
        blocks.chain->channels = 2;
        blocks.chain->offset = 90;
        blocks.chain->size = 1U << 20;
        // The third, empty set has neither chain nor ranks, and must come back as options without
        // a chain, not as a refusal.
        for (const OpenOptions& sent : {samples, blocks, OpenOptions{}}) {
            const std::optional<Message> open = decode(
                encode({Kind::Open, 0, 0, 0, 0, encodeOpenOptions(sent)}));
            QVERIFY(open);
            const std::optional<OpenOptions> got = decodeOpenOptions(open->payload);
            QVERIFY(got);
            QCOMPARE(got->ranks, sent.ranks);
            // Having compared this first, the loop can dereference got->chain below: where sent
            // has a chain, got has one too.
            QCOMPARE(got->chain.has_value(), sent.chain.has_value());
            if (!sent.chain)
                continue;
            const OwnChain& a = *got->chain;
            const OwnChain& b = *sent.chain;
            QCOMPARE(a.blocks, b.blocks);
            QCOMPARE(a.format, b.format);
            QCOMPARE(a.pcmFormat, b.pcmFormat);
            QCOMPARE(a.media, b.media);
            QCOMPARE(a.layout, b.layout);
            QCOMPARE(a.decoder, b.decoder);
            QCOMPARE(a.rate, b.rate);
            QCOMPARE(a.channels, b.channels);
            QCOMPARE(a.blockAlign, b.blockAlign);
            QCOMPARE(a.samplesPerBlock, b.samplesPerBlock);
            QCOMPARE(a.offset, b.offset);
            QCOMPARE(a.size, b.size);
        }
    }

    void openOptionsRefused_data()
    {
        // The options are lines of words, each closed by a newline. The rows are written by hand
        // because encodeOpenOptions starts from a filled struct and could not leave out a word or
        // repeat a line.
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("unknown word") << QByteArray("seek 10\n");
        QTest::newRow("no newline") << QByteArray("rank avdec_mp3 0");
        QTest::newRow("rank not a number") << QByteArray("rank avdec_mp3 x\n");
        QTest::newRow("rank huge") << QByteArray("rank avdec_mp3 70000\n");
        QTest::newRow("name with a slash") << QByteArray("rank ../x 0\n");
        QTest::newRow("samples of no format") << QByteArray("samples flac s16le 44100 2 0 10\n");
        QTest::newRow("samples of no pcm format") << QByteArray("samples pcm s99le 44100 2 0 10\n");
        QTest::newRow("samples rate zero") << QByteArray("samples pcm s16le 0 2 0 10\n");
        // After the two formats come rate, channels, offset and size. Here the size is missing,
        // and the next row has one word too many: the count must be exact.
        QTest::newRow("samples word short") << QByteArray("samples pcm s16le 44100 2 0\n");
        QTest::newRow("samples word more") << QByteArray("samples pcm s16le 44100 2 0 10 1\n");
        // The media type lacks its slash. A dash keeps the place of a word that has no value, so
        // the words after it do not shift.
        QTest::newRow("blocks of no type") << QByteArray("blocks adpcm - - 256 505 8000 1 0 10\n");
        QTest::newRow("blocks of no size")
            << QByteArray("blocks audio/x-adpcm dvi - 0 505 8000 1 0 10\n");
        QTest::newRow("two chains") << QByteArray("samples pcm s16le 44100 2 0 10\n"
                                                  "samples pcm s16le 44100 2 0 10\n");
        // The order of lines is part of the rules: the chain comes first, then the ranks.
        QTest::newRow("chain after ranks")
            << QByteArray("rank avdec_mp3 0\nsamples pcm s16le 44100 2 0 10\n");
    }
    void openOptionsRefused()
    {
        QFETCH(QByteArray, text);
        const std::vector<std::uint8_t> payload(text.begin(), text.end());
        // The text is refused both by itself and inside an Open. The second check matters to
        // whoever calls decode: an Open it hands out has options that can be read.
        QVERIFY(!decodeOpenOptions(payload));
        QVERIFY(!decode(encode({Kind::Open, 0, 0, 0, 0, payload})));
    }
};

// No application object is made, since encoding and decoding need no event loop.
QTEST_APPLESS_MAIN(TestDecoderWire)
#include "tst_decoderwire.moc"
