// What the program entry does, once per test: the program's classes, the application object,
// the entry's own title and windows, the main window shown as the run loop shows it.
// Sound goes to a silent sink so that no sound server is needed. Media files are written at
// run time into a folder that goes with the session.
#pragma once

#include "app/MainWindowParts.h"
#include "mascot/Mascot.h"
#include "playback/Opening.h"
#include "playback/PlayerButtons.h"
#include "playback/Progress.h"
#include "playback/RecentList.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

class TApplication;

namespace apptest {

inline const QString kTitle = QStringLiteral("Mad Bazzo Gorble's Media Player");

// The behaviours of the running program's main window (Form1), made fresh with it.
Opening& opening();
Progress& progress();
RecentList& recent();
PlayerButtons& buttons();
Mascot& mascot();

class AppSession {
public:
    AppSession();
    ~AppSession();
    AppSession(const AppSession&) = delete;
    AppSession& operator=(const AppSession&) = delete;

    // The start-up tick, as the main window's Timer2 would deliver it.
    void startup();
    // A path inside the session's folder; the sub-folder is made when it is missing.
    QString path(const QString& name) const;
    // A short WAV written under that name; its full path.
    QString wav(const QString& name, int milliseconds = 400) const;
    // A file that no device can play, under a name of our choosing.
    QString garbage(const QString& name) const;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TApplication> m_app;
};

} // namespace apptest
