// The main window's player buttons: play and stop keep the bar's own actions; back, record and
// eject are the program's own.
#pragma once

#include "media/TMediaPlayer.h"

#include <QObject>

class Opening;
class RecentList;
class TForm1;

class PlayerButtons : public QObject {
    Q_OBJECT

public:
    // Belongs to the window; eject opens through opening and remembers in recent.
    PlayerButtons(TForm1& form, Opening& opening, RecentList& recent);

    Q_INVOKABLE void mp(TObject* Sender, TMPBtnType Button, bool& DoDefault);

private:
    TForm1& m_form;
    Opening& m_opening;
    RecentList& m_recent;
};
