// The file chooser: the filter string, case-blind patterns, and the real dialog: what it lists,
// the labels it shows, the default extension, the chosen file and filter, and cancelling.
#include "ModalDriver.h"
#include "toolkit/TApplication.h"
#include "toolkit/TOpenDialog.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Tests TOpenDialog both by direct calls, for the filter string and the patterns, and by full
// showings of Qt's own file dialog. Execute() does not return until the dialog ends, so a test
// first gives ModalDriver a callback that works the dialog, then calls Execute() and compares the
// results. The helpers reach the dialog's widgets through the object names Qt gives them, so a
// native dialog would not do. Filter entries count from 0 in the combo box and in
// filterPatterns(), but from 1 in FilterIndex.
const QString kFilter = QStringLiteral(
    "All Supported Files|*.WAV; *.RAW; *.WMA; *.MID; *.MP3; *.AVI; *.MOV; *.QTW|"
    "Sound Files  (*.WAV, *.RAW, *.WMA)|*.WAV; *.RAW; *.WMA|"
    "Music Files  (*.MID, *.MP3, *.WMA)|*.MID; *.MP3; *.WMA|"
    "Movie Files  (*.AVI, *.MOV, *.QTW)|*.AVI; *.MOV; *.QTW|"
    "All Files        (*.*)|*.*");
// Of a.WAV, b.wav, c.mp3 and d.txt, the first entry lists these, whatever the case.
const QStringList kAllSupported = {"a.WAV", "b.wav", "c.mp3"};
// Lists compared with listedNames() must be in sorted order, because it sorts the names it reads.
const QStringList kEverything = {"a.WAV", "b.wav", "c.mp3", "d.txt"};

// The names the dialog's file list shows once they are `expected`, or after a long wait: the
// model reads the folder on a thread of its own and filters its rows after a zero timer.
QStringList listedNames(QFileDialog* dialog, const QStringList& expected)
{
    auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
    // QVERIFY cannot be used here, as it leaves with a plain return and this function has a value
    // to give. The marker text makes the caller's comparison fail with a readable reason.
    if (!view)
        return {QStringLiteral("<no list view>")};
    auto names = [view] {
        QStringList out;
        const QAbstractItemModel* model = view->model();
        // Rows are counted under the view's root index, which is the folder on show; the model's
        // top level is not that folder.
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
            out << model->index(row, 0, view->rootIndex()).data().toString();
        out.sort();
        return out;
    };
    if (QTest::qWaitFor([&] { return names() == expected; }, 20000))
        return expected;
    // After a timeout the names really listed are returned, so that the caller's QCOMPARE prints
    // them.
    return names();
}

// A missing combo box gives an empty list, which then differs from the expected labels.
QStringList comboLabels(QFileDialog* dialog)
{
    QStringList labels;
    if (auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
        for (int i = 0; i < combo->count(); ++i)
            labels << combo->itemText(i);
    }
    return labels;
}

// Picks filter entry `index` (0-based) the way the keyboard does.
void chooseFilter(QFileDialog* dialog, int index)
{
    // Key presses make the combo box emit activated, as a user's choice does; setCurrentIndex()
    // would not. The loop only moves down, so `index` must be an existing entry at or below the
    // current one. Going from 2 to 4 takes two presses.
    auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    QVERIFY(combo);
    while (combo->currentIndex() < index)
        QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(combo->currentIndex(), index);
}

void typeName(QFileDialog* dialog, const QString& name)
{
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // A failed QVERIFY returns from this helper only; the calling callback carries on with its
    // next step.
    QVERIFY(edit);
    // The field may already hold a name, since the dialog starts with the chooser's FileName.
    edit->clear();
    QTest::keyClicks(edit, name);
}
// Clicking the button runs the dialog's own acceptance of the typed name, including the default
// extension, which a direct accept from the test might not show to be wired to the button.
void pressOpen(QFileDialog* dialog)
{
    auto* box = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QVERIFY(box);
    QPushButton* open = box->button(QDialogButtonBox::Open);
    QVERIFY(open);
    QTest::mouseClick(open, Qt::LeftButton);
}
} // namespace

class TestOpenDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_app = std::make_unique<TApplication>();
        QVERIFY(m_dir.isValid());
        // The folder is shared by all tests, and opening for writing truncates, so each test
        // starts with the same four empty files.
        for (const char* name : {"a.WAV", "b.wav", "c.mp3", "d.txt"}) {
            QFile file(m_dir.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        m_chooser = std::make_unique<TOpenDialog>();
        m_chooser->Title = QStringLiteral("Bazzo Gorble's - Select A File");
        m_chooser->Filter = kFilter;
        m_chooser->DefaultExt = QStringLiteral("WAV");
        m_chooser->Options = {QStringLiteral("ofHideReadOnly"), QStringLiteral("ofFileMustExist")};
        m_chooser->InitialDir = m_dir.path();
    }
    void cleanup()
    {
        // The chooser goes before the application, the reverse of the order in init().
        m_chooser.reset();
        m_app.reset();
    }

    void filterEntries()
    {
        QCOMPARE(m_chooser->filterLabels(),
                 (QStringList{"All Supported Files", "Sound Files  (*.WAV, *.RAW, *.WMA)",
                              "Music Files  (*.MID, *.MP3, *.WMA)",
                              "Movie Files  (*.AVI, *.MOV, *.QTW)", "All Files        (*.*)"}));
        // Labels and pattern lists alternate between the bars, and semicolons part the patterns.
        // The blanks after the semicolons must be gone from the result, while the runs of blanks
        // inside labels stay.
        QCOMPARE(m_chooser->filterPatterns(0), (QStringList{"*.WAV", "*.RAW", "*.WMA", "*.MID",
                                                            "*.MP3", "*.AVI", "*.MOV", "*.QTW"}));
        QCOMPARE(m_chooser->filterPatterns(2), (QStringList{"*.MID", "*.MP3", "*.WMA"}));
        QCOMPARE(m_chooser->filterPatterns(4), QStringList{"*.*"});
        // Index 5 is one past the last of the five entries and falls back to a pattern that
        // matches everything.
        QCOMPARE(m_chooser->filterPatterns(5), QStringList{"*"});
    }

    // Each letter becomes a bracket pair, lower case first, while digits, dots and wildcards pass
    // through unchanged: in "*.mp3" the m and p are expanded and the 3 stays.
    void caseBlindPatterns_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("caseBlind");
        QTest::newRow("upper") << "*.WAV"
                               << "*.[wW][aA][vV]";
        QTest::newRow("lower") << "*.mp3"
                               << "*.[mM][pP]3";
        QTest::newRow("no letters") << "*.*"
                                    << "*.*";
        QTest::newRow("name and extension") << "Ab?.x"
                                            << "[aA][bB]?.[xX]";
    }
    void caseBlindPatterns()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, caseBlind);
        QCOMPARE(TOpenDialog::caseBlindPattern(pattern), caseBlind);
    }

    void dialogListsByTheLayoutsPatternsAndShowsItsLabels()
    {
        QStringList allSupported, music, everything, labels;
        QString title;
        // The callback can capture the locals by reference because it runs inside Execute(), while
        // they are still alive.
        ModalDriver::onNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            title = dialog->windowTitle();
            labels = comboLabels(dialog);
            allSupported = listedNames(dialog, kAllSupported);
            // Entry 2 holds *.MID, *.MP3 and *.WMA, so of the four files only c.mp3 is left,
            // matched despite its lower case.
            chooseFilter(dialog, 2);
            music = listedNames(dialog, {QStringLiteral("c.mp3")});
            chooseFilter(dialog, 4);
            everything = listedNames(dialog, kEverything);
            dialog->reject();
        });
        QVERIFY(!m_chooser->Execute());
        QCOMPARE(title, m_chooser->Title);
        QCOMPARE(labels, m_chooser->filterLabels());
        QCOMPARE(allSupported, kAllSupported);
        QCOMPARE(music, QStringList{"c.mp3"});
        QCOMPARE(everything, kEverything);
    }

    void choosingAFileSetsFileNameAndFilterIndex()
    {
        ModalDriver::onNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            // The result is dropped; the call serves as a wait until the folder has been read and
            // filtered, before the test changes the filter and types.
            listedNames(dialog, kAllSupported);
            chooseFilter(dialog, 2);
            typeName(dialog, QStringLiteral("c.mp3"));
            pressOpen(dialog);
        });
        QVERIFY(m_chooser->Execute());
        QCOMPARE(m_chooser->FileName, QDir(m_dir.path()).absoluteFilePath("c.mp3"));
        // Entry 2 of the combo box is reported as 3.
        QCOMPARE(m_chooser->FilterIndex, 3);

        // The next showing starts with that entry and that file.
        QString label, typed;
        ModalDriver::onNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            label = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))->currentText();
            typed = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
            dialog->reject();
        });
        QVERIFY(!m_chooser->Execute());
        QCOMPARE(label, m_chooser->filterLabels().at(2));
        // The field shows the bare name, although FileName holds the absolute path.
        QCOMPARE(typed, QStringLiteral("c.mp3"));
    }

    void typedNameWithoutExtensionGetsTheDefault()
    {
        ModalDriver::onNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            listedNames(dialog, kAllSupported);
            typeName(dialog, QStringLiteral("a"));
            pressOpen(dialog);
        });
        QVERIFY(m_chooser->Execute());
        // The "WAV" of DefaultExt is added with a dot and in its own case, which gives the name of
        // the existing a.WAV.
        QCOMPARE(m_chooser->FileName, QDir(m_dir.path()).absoluteFilePath("a.WAV"));
        QCOMPARE(m_chooser->FilterIndex, 1);
    }

    // The starting values differ from what the dialog holds when it is rejected: c.mp3 has been
    // typed over b.wav, so copying the dialog's state back on cancel would change FileName.
    void cancelKeepsTheFileName()
    {
        const QString before = QDir(m_dir.path()).absoluteFilePath("b.wav");
        m_chooser->FileName = before;
        m_chooser->FilterIndex = 2;
        ModalDriver::onNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            typeName(dialog, QStringLiteral("c.mp3"));
            dialog->reject();
        });
        QVERIFY(!m_chooser->Execute());
        QCOMPARE(m_chooser->FileName, before);
        QCOMPARE(m_chooser->FilterIndex, 2);
    }

private:
    std::unique_ptr<TApplication> m_app;
    std::unique_ptr<TOpenDialog> m_chooser;
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestOpenDialog)
#include "tst_opendialog.moc"
