#include "playback/RecentList.h"

#include "main_window/TForm1.h"
#include "playback/Opening.h"

RecentList::RecentList(TForm1& form, Opening& opening)
    : QObject(&form), m_form(form), m_opening(opening)
{
}

void RecentList::addrecent(const QString& path, TPopupMenu* menu)
{
    if (menu->Tag < 6) {
        TMenuItem* item = menu->Items(menu->Tag);
        item->setCaption(filenamepart(path));
        item->setEnabled(true);
        menu->Tag = menu->Tag + 1;
        m_recentpaths[menu->Tag - 1] = path;
        return;
    }
    // Full: the oldest entry goes, the others move up one place, the new one goes last.
    menu->Tag = 5;
    for (int i = 0; i < 5; ++i)
        menu->Items(i)->setCaption(menu->Items(i + 1)->Caption());
    for (int i = 0; i < 5; ++i)
        m_recentpaths[i] = m_recentpaths[i + 1];
    menu->Items(5)->setCaption(filenamepart(path));
    menu->Items(5)->setEnabled(true);
    menu->Tag = 6;
    m_recentpaths[5] = path;
}

void RecentList::CLICKrecent(TObject*, TMouseButton, TShiftState, int X, int Y)
{
    // Placed from the about link's shape, which puts the menu's corner near the pressed point.
    m_form.PopupMenu1->Popup(m_form.Left() + X + m_form.Shape3->Left() - 50,
                             m_form.Top() + Y + m_form.Shape3->Top() + 20);
}

void RecentList::opensong(int slot)
{
    m_opening.letsopen(m_recentpaths[slot], m_form.MediaPlayer1);
}

void RecentList::Song1Click(TObject*)
{
    opensong(0);
}
void RecentList::Song2Click(TObject*)
{
    opensong(1);
}
void RecentList::Song3Click(TObject*)
{
    opensong(2);
}
void RecentList::Song4Click(TObject*)
{
    opensong(3);
}
void RecentList::Song5Click(TObject*)
{
    opensong(4);
}
void RecentList::Song6Click(TObject*)
{
    opensong(5);
}
