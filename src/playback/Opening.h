// Opening media for the main window: the chooser flow of the eject button, opening a path
// (a recent one, one from the desktop) with the fallback sound in its place when it fails,
// and what the last opens left behind.
#pragma once

#include "playback/PathNames.h"

#include <QObject>
#include <QString>

class Progress;
class TForm1;
class TMediaPlayer;

class Opening : public QObject {
    Q_OBJECT

public:
    // Belongs to the window; the progress display is brought up to date after every open.
    Opening(TForm1& form, Progress& progress);

    // Opens path in player; shows the error windows itself on failure.
    bool tryopen(const QString& path, TMediaPlayer* player);
    // True when the path itself opened (not the fallback sound).
    bool letsopen(const QString& path, TMediaPlayer* player);
    void ResetPlayer(const QString& path, TMediaPlayer* player);
    void resetvideo(const QString& ext);
    // The eject button: choose a file, open it (or the fallback sound). True when the chosen
    // file itself opened: the caller then remembers OpenDialog1's FileName as a recent file.
    bool chooseandopen();

    // The sound opened in place of a file that fails: fallbackpath() unless set otherwise (a
    // test points it at a missing file to see both opens fail).
    void setfallbacksound(const QString& path) { m_fallbacksound = path; }

    // The last chooser flow opened the very file the user chose.
    bool openedok() const { return m_openedok; }
    // The extension of the last file opened as requested, dot included.
    const QString& lastext() const { return m_lastext; }
    // The device's error text at the most recent failed open.
    const QString& lasterror() const { return m_lasterror; }

private:
    void finishopen(const QString& path, TMediaPlayer* player);
    bool openfallback(TMediaPlayer* player);

    TForm1& m_form;
    Progress& m_progress;
    bool m_openedok = false;
    QString m_lastext;
    QString m_lasterror;
    QString m_fallbacksound = fallbackpath();
};
