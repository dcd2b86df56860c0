#include "TOpenDialog.h"

#include "X11Hints.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QScopeGuard>

TOpenDialog::TOpenDialog(QObject* owner) : TComponent(owner) {}

QStringList TOpenDialog::filterLabels() const
{
    const QStringList parts = Filter.split(QLatin1Char('|'));
    QStringList labels;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        labels << parts[i];
    return labels;
}

QStringList TOpenDialog::filterPatterns(int index) const
{
    const QStringList parts = Filter.split(QLatin1Char('|'));
    if (index < 0 || 2 * index + 1 >= parts.size())
        return {QStringLiteral("*")};
    QStringList patterns;
    for (const QString& p : parts[2 * index + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
        patterns << p.trimmed();
    return patterns;
}

QString TOpenDialog::caseBlindPattern(const QString& pattern)
{
    QString out;
    for (const QChar c : pattern) {
        if (c.isLetter() && c.toLower() != c.toUpper())
            out += QStringLiteral("[%1%2]").arg(c.toLower(), c.toUpper());
        else
            out += c;
    }
    return out;
}

namespace {
QComboBox* filterCombo(const QFileDialog& dialog)
{
    return dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
}
} // namespace

void TOpenDialog::applyFilter(QFileDialog& dialog, int index) const
{
    // The dialog would read patterns out of the label's parentheses; the patterns are ours.
    QStringList patterns;
    for (const QString& p : filterPatterns(index))
        patterns << caseBlindPattern(p == QLatin1String("*.*") ? QStringLiteral("*") : p);
    if (auto* model = dialog.findChild<QFileSystemModel*>())
        model->setNameFilters(patterns);
}

void TOpenDialog::setUpFilters(QFileDialog& dialog) const
{
    const QStringList labels = filterLabels();
    dialog.setNameFilters(labels);
    QComboBox* combo = filterCombo(dialog);
    // The dialog shows its filters simplified, with runs of blanks made one; the labels are
    // shown exactly as written, and the entries are told apart by position, not by text.
    for (int i = 0; combo && i < labels.size() && i < combo->count(); ++i)
        combo->setItemText(i, labels[i]);
    const int index = std::clamp(FilterIndex - 1, 0, std::max<int>(0, labels.size() - 1));
    if (!labels.isEmpty())
        dialog.selectNameFilter(labels[index]);
    // The dialog applies its own reading of a label first; ours follows it.
    connect(&dialog, &QFileDialog::filterSelected, &dialog,
            [this, &dialog, combo] { applyFilter(dialog, combo ? combo->currentIndex() : 0); });
    applyFilter(dialog, index);
}

bool TOpenDialog::Execute()
{
    // The chooser goes once the event that opened it is over: on its way it writes Qt's own
    // settings file and stops its file watcher's thread, which must not hold up what the
    // caller does with the chosen file.
    QFileDialog& dialog = *new QFileDialog(nullptr, Title);
    const auto goesLater = qScopeGuard([&dialog] { dialog.deleteLater(); });
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    const bool mustExist = Options.contains(QLatin1String("ofFileMustExist"));
    dialog.setFileMode(mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setDefaultSuffix(DefaultExt);
    setUpFilters(dialog);
    if (!FileName.isEmpty()) {
        dialog.setDirectory(QFileInfo(FileName).absolutePath());
        dialog.selectFile(QFileInfo(FileName).fileName());
    } else if (!InitialDir.isEmpty()) {
        dialog.setDirectory(InitialDir);
    }
    // The chooser comes and goes with the main window: no taskbar button of its own.
    X11Hints::setSkipTaskbar(&dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    FileName = dialog.selectedFiles().first();
    if (const QComboBox* combo = filterCombo(dialog); combo && combo->currentIndex() >= 0)
        FilterIndex = combo->currentIndex() + 1;
    return true;
}
