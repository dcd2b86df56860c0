/*
 * Handles a press on the player bar, using DoDefault to tell the bar whether its own action should
 * still run. Back, record and eject clear it and are carried out here; other buttons leave it
 * true.
 */
#include "playback/PlayerButtons.h"

#include "main_window/ButtonSets.h"
#include "main_window/TForm1.h"
#include "playback/Opening.h"
#include "playback/RecentList.h"

PlayerButtons::PlayerButtons(TForm1& form, Opening& opening, RecentList& recent)
    : QObject(&form), m_form(form), m_opening(opening), m_recent(recent)
{
}

void PlayerButtons::mp(TObject*, TMPBtnType Button, bool& DoDefault)
{
    TMediaPlayer* player = m_form.MediaPlayer1;
    DoDefault = true;
    if (Button == btBack || Button == btRecord || Button == btEject) {
        DoDefault = false;
        // A cancelled dialog or a fallback sound yields false, so neither enters the recent list.
        if (Button == btEject) {
            // The chooser flow ends by remembering the file it opened as asked.
            if (m_opening.chooseandopen())
                m_recent.addrecent(m_form.OpenDialog1->FileName, m_form.PopupMenu1);
        } else if (Button == btRecord) {
            m_form.paneltoggle();
        } else {
            player->Wait = true;
            player->Rewind();
            // Takes btBack out of the set enabled now, so the other buttons keep their state.
            player->setEnabledButtons(player->enabledSet().without(btBack));
        }
    }
    if (Button == btPlay)
        player->setEnabledButtons(afterplay);
    if (Button == btStop)
        player->setEnabledButtons(afterstop);
}
