// The file chooser. Filter is "label|patterns|label|patterns..." with patterns separated by
// ";"; labels are shown exactly as written and patterns match upper- and lower-case names
// alike. FilterIndex (1-based) is the entry chosen when a file was last chosen.
#pragma once

#include "TComponent.h"

#include <QStringList>

class QFileDialog;

class TOpenDialog : public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString Title MEMBER Title)
    Q_PROPERTY(QString Filter MEMBER Filter)
    Q_PROPERTY(int FilterIndex MEMBER FilterIndex)
    Q_PROPERTY(QString DefaultExt MEMBER DefaultExt)
    Q_PROPERTY(QString FileName MEMBER FileName)
    Q_PROPERTY(QString InitialDir MEMBER InitialDir)
    Q_PROPERTY(QStringList Options MEMBER Options)

public:
    explicit TOpenDialog(QObject* owner = nullptr);

    // Runs the chooser modally; true when a file was chosen (FileName holds its full path).
    bool Execute();

    // The labels and, per label, the patterns of Filter.
    QStringList filterLabels() const;
    QStringList filterPatterns(int index) const;
    // A pattern that matches names whatever the case of their letters: "*.WAV" -> "*.[wW][aA][vV]".
    static QString caseBlindPattern(const QString& pattern);

    QString Title;
    QString Filter;
    int FilterIndex = 1;
    QString DefaultExt;
    QString FileName;
    QString InitialDir;
    QStringList Options;

private:
    void applyFilter(QFileDialog& dialog, int index) const;
    void setUpFilters(QFileDialog& dialog) const;
};
