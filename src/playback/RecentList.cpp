// The recent-media list: the last six files chosen in the chooser, oldest first.
#include "main_window/TForm1.h"
#include "main_window/Unit1.h"

void addrecent(const QString& path, TPopupMenu* menu)
{
    if (menu->Tag < 6) {
        TMenuItem* item = menu->Items(menu->Tag);
        item->setCaption(filenamepart(path));
        item->setEnabled(true);
        menu->Tag = menu->Tag + 1;
        recentpaths[menu->Tag - 1] = path;
        return;
    }
    // Full: the oldest entry goes, the others move up one place, the new one goes last.
    menu->Tag = 5;
    for (int i = 0; i < 5; ++i)
        menu->Items(i)->setCaption(menu->Items(i + 1)->Caption());
    for (int i = 0; i < 5; ++i)
        recentpaths[i] = recentpaths[i + 1];
    menu->Items(5)->setCaption(filenamepart(path));
    menu->Items(5)->setEnabled(true);
    menu->Tag = 6;
    recentpaths[5] = path;
}

void TForm1::CLICKrecent(TObject*, TMouseButton, TShiftState, int X, int Y)
{
    // Placed from the about link's shape, which puts the menu's corner near the pressed point.
    PopupMenu1->Popup(Left() + X + Shape3->Left() - 50, Top() + Y + Shape3->Top() + 20);
}

void TForm1::opensong(int slot)
{
    letsopen(recentpaths[slot], MediaPlayer1);
}

void TForm1::Song1Click(TObject*)
{
    opensong(0);
}
void TForm1::Song2Click(TObject*)
{
    opensong(1);
}
void TForm1::Song3Click(TObject*)
{
    opensong(2);
}
void TForm1::Song4Click(TObject*)
{
    opensong(3);
}
void TForm1::Song5Click(TObject*)
{
    opensong(4);
}
void TForm1::Song6Click(TObject*)
{
    opensong(5);
}
