// The corpus of bad input: every file the player must survive, each with what it must do.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace badfiles {

struct Case {
    QString tag;
    QString path;
    QString words; // a part of the text that says why it failed; empty: the file plays
};

// One good file of every type, to bring GStreamer's plugins and lasting threads in first.
QStringList warmUp(const QString& dir);
// Makes every bad file under dir.
QList<Case> makeAll(const QString& dir);

} // namespace badfiles
