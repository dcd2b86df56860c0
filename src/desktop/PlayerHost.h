// What the desktop may do with the program, handed to it by the program's entry: the main
// window and its player bar, opening a file as the chooser opens one, closing the main window,
// and word that start-up has finished. The desktop reaches nothing of the program but this.
#pragma once

#include "media/TMediaPlayer.h"

#include <QObject>
#include <QString>

class QWidget;

class PlayerHost : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QWidget* mainWindow() const = 0;
    virtual TMediaPlayer* player() const = 0;
    // True once the start-up tick has run.
    virtual bool startupDone() const = 0;
    // Opens path as a chosen file is opened: the file, or the fallback sound with the error
    // windows; a file that opened goes into the recent list. True when path itself opened.
    virtual bool open(const QString& path) = 0;
    // Closes the main window as its close box does.
    virtual void closeMainWindow() = 0;

Q_SIGNALS:
    void startupFinished();
};
