// The one table of result codes and texts: every failure that a room can name has its row,
// the texts that the program compares come out word for word, and a code without a text says
// so.
#include "media/base/MciResults.h"

#include <QTest>

class TestMciResults : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A failure without a row would come out as the device's own failure, with its text.
    void everyFailureHasItsRow()
    {
        for (int f = int(Failure::None); f <= int(Failure::Unsupported); ++f) {
            const auto failure = Failure(f);
            const MciResult result = MciResults::of(failure);
            if (failure != Failure::DeviceFailed)
                QVERIFY2(result.code != MciCode::DeviceFailed, qPrintable(QString::number(f)));
            QVERIFY(!MciResults::text(result).isEmpty());
            QVERIFY(MciResults::text(result) != QLatin1String("Unknown error code"));
        }
    }

    void textsOfTheTable_data()
    {
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("a missing file, as the program compares it")
            << int(Failure::Missing) << QString() << 275
            << "Cannot find the specified file.  Make sure the path and filename are correct.";
        QTest::newRow("no sound output, as the program compares it")
            << int(Failure::NoAudioOutput) << QString() << 257
            << "A problem occurred in initializing MCI.";
        QTest::newRow("a pipeline that cannot be built: the same code and words")
            << int(Failure::CannotBuild) << QString() << 257
            << "A problem occurred in initializing MCI.";
        QTest::newRow("a missing decoder, named")
            << int(Failure::MissingDecoder) << "MPEG-4 AAC decoder" << 259
            << "A decoder needed to play this file is not installed: MPEG-4 AAC decoder.";
        QTest::newRow("a missing decoder, unnamed")
            << int(Failure::MissingDecoder) << QString() << 259
            << "A decoder needed to play this file is not installed.";
        QTest::newRow("no soundfont: the missing decoder's code, words of its own")
            << int(Failure::NoSoundfont) << QString() << 259
            << "No General MIDI soundfont could be loaded, so MIDI music cannot be played: a "
               ".sf2 file in /usr/share/sounds/sf2 is needed.";
        QTest::newRow("all went well")
            << int(Failure::None) << QString() << 0 << "The specified command was carried out.";
    }

    void textsOfTheTable()
    {
        QFETCH(int, failure);
        QFETCH(QString, detail);
        QFETCH(int, code);
        QFETCH(QString, text);
        const MciResult result = MciResults::of(Failure(failure), detail);
        QCOMPARE(int(result.code), code);
        QCOMPARE(MciResults::text(result), text);
    }

    // A code's own text is its first row's: the missing decoder's, not the soundfont's. A
    // result in its code's own words carries no text of its own.
    void aCodeHasItsOwnText()
    {
        QCOMPARE(MciResults::text(259), MciResults::text(MciResults::of(Failure::MissingDecoder)));
        QCOMPARE(MciResults::text(257), MciResults::text(MciResults::of(Failure::NoAudioOutput)));
        QCOMPARE(MciResults::text(1), QStringLiteral("Unknown error code"));
        QCOMPARE(MciResults::text(-1), QStringLiteral("Unknown error code"));
        QVERIFY(MciResults::of(Failure::None).text.isEmpty());
        QVERIFY(MciResults::of(Failure::CannotBuild).text.isEmpty());
        QVERIFY(!MciResults::of(Failure::NoSoundfont).text.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestMciResults)
#include "tst_mciresults.moc"
