// The image list: pictures cut from a sheet four to a row, in index order.
#include "toolkit/TCanvas.h"
#include "toolkit/TImageList.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Writes one sheet of coloured cells to a temporary PNG before the first test, then gives every
// test and data row a new TImageList set up on that file. The tests compare pixels with
// cellColour, the same function that painted the sheet, so a frame cut from the wrong cell shows
// up as a wrong colour. The drawing test instead takes frame() as its reference and checks a whole
// bitmap against it, so it relies on the cutting tests for the content of a frame.
constexpr int kCellWidth = 7;
constexpr int kCellHeight = 5;

// Red alone tells the cells apart, rising by 30 from 0 to 210 over indexes 0 to 7. Blue wraps to
// stay in range: index 5 gives (150, 105, 350 % 256 = 94). From index 9 on red would pass 255,
// which QColor rejects.
QColor cellColour(int index)
{
    return QColor(index * 30, 255 - index * 30, index * 70 % 256);
}

// A sheet of 4 x 2 cells, each filled with its own colour; the last two cells lie beyond the
// list's Count of 6.
QImage makeSheet()
{
    // The image starts uninitialised, but the loops write all 28 x 10 pixels. Cell 5, for example,
    // is column 1, row 1 and covers x 7 to 13, y 5 to 9.
    QImage sheet(4 * kCellWidth, 2 * kCellHeight, QImage::Format_RGB32);
    for (int i = 0; i < 8; ++i) {
        for (int y = 0; y < kCellHeight; ++y) {
            for (int x = 0; x < kCellWidth; ++x)
                sheet.setPixelColor((i % 4) * kCellWidth + x, (i / 4) * kCellHeight + y,
                                    cellColour(i));
        }
    }
    return sheet;
}
} // namespace

class TestImageList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_sheetPath = m_dir.filePath(QStringLiteral("sheet.png"));
        QVERIFY(makeSheet().save(m_sheetPath));
    }
    void init()
    {
        // A new list per data row keeps the Height that the drawing test changes from reaching
        // later rows.
        m_list = std::make_unique<TImageList>();
        m_list->setProperty("Width", kCellWidth);
        m_list->setProperty("Height", kCellHeight);
        m_list->setProperty("Count", 6);
        m_list->setSheet(m_sheetPath);
    }

    void framesAreCutInIndexOrder_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < 6; ++i)
            QTest::addRow("frame %d", i) << i;
    }
    void framesAreCutInIndexOrder()
    {
        QFETCH(int, index);
        const QImage frame = m_list->frame(index);
        QCOMPARE(frame.size(), QSize(kCellWidth, kCellHeight));
        // The four corners touch all edges of the cell, so a cut shifted by a single pixel picks
        // up a neighbour's colour in at least one of them.
        for (const QPoint p : {QPoint(0, 0), QPoint(kCellWidth - 1, kCellHeight - 1),
                               QPoint(kCellWidth - 1, 0), QPoint(0, kCellHeight - 1)})
            QCOMPARE(frame.pixelColor(p), cellColour(index));
    }

    void indexOutsideTheListGivesANullImage_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("negative") << -1;
        QTest::newRow("Count") << 6;
        QTest::newRow("on the sheet, beyond Count") << 7;
        QTest::newRow("far beyond") << 1000;
    }
    void indexOutsideTheListGivesANullImage()
    {
        QFETCH(int, index);
        QVERIFY(m_list->frame(index).isNull());
    }

    // Draw puts the picture that frame() gives at (x, y), clipped by the canvas, and leaves
    // every other pixel alone; an index outside the list draws nothing. With cells 6 high the
    // second row runs off the 10-pixel sheet.
    void drawPutsTheFrameOnTheCanvas_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("cellHeight");
        QTest::addColumn<QPoint>("at");
        QTest::newRow("first frame at the corner") << 0 << kCellHeight << QPoint(0, 0);
        QTest::newRow("second row, inside") << 5 << kCellHeight << QPoint(3, 2);
        // On the 16 x 10 bitmap only 4 columns and 3 rows of this 7 x 5 frame remain visible.
        QTest::newRow("partly off the canvas") << 2 << kCellHeight << QPoint(12, 7);
        QTest::newRow("outside the list") << 6 << kCellHeight << QPoint(1, 1);
        QTest::newRow("running off the sheet") << 5 << kCellHeight + 1 << QPoint(2, 1);
    }
    void drawPutsTheFrameOnTheCanvas()
    {
        QFETCH(int, index);
        QFETCH(int, cellHeight);
        QFETCH(QPoint, at);
        m_list->setProperty("Height", cellHeight);
        QImage bitmap(16, 10, QImage::Format_RGB32);
        bitmap.fill(Qt::white);
        TCanvas canvas(&bitmap);
        m_list->Draw(&canvas, at.x(), at.y(), index);
        const QImage frame = m_list->frame(index);
        // Without this check a null frame for a valid index would pass unnoticed: the loop below
        // would expect a white bitmap and find one.
        QCOMPARE(frame.isNull(), index >= 6);
        // A null image has size 0 x 0, so this rectangle contains no point and every pixel is
        // expected to stay white.
        const QRect drawn(at, frame.size());
        for (int y = 0; y < bitmap.height(); ++y) {
            for (int x = 0; x < bitmap.width(); ++x) {
                const QPoint p(x, y);
                const QColor expected = drawn.contains(p) ? frame.pixelColor(p - at)
                                                          : QColor(Qt::white);
                QCOMPARE(bitmap.pixelColor(p), expected);
            }
        }
    }

    void missingSheetThrows()
    {
        TImageList list;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 list.setSheet(m_dir.filePath(QStringLiteral("none.png"))));
    }

private:
    // The folder lives as long as the test object, so the sheet saved once stays readable for
    // every init().
    QTemporaryDir m_dir;
    QString m_sheetPath;
    std::unique_ptr<TImageList> m_list;
};

QTEST_MAIN(TestImageList)
#include "tst_imagelist.moc"
