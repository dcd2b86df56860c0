// The recent-media list: the last six files chosen in the chooser, oldest first, in the main
// window's PopupMenu1 (its items and its Tag, the count of filled slots) and as full paths.
#pragma once

#include "toolkit/Types.h"

#include <QObject>
#include <QString>

#include <array>

class Opening;
class TForm1;
class TPopupMenu;

class RecentList : public QObject {
    Q_OBJECT

public:
    // Belongs to the window; a chosen entry opens through opening.
    RecentList(TForm1& form, Opening& opening);

    // Appends path to the recent list kept in menu (its items and Tag) and recentpaths.
    void addrecent(const QString& path, TPopupMenu* menu);
    const std::array<QString, 6>& recentpaths() const { return m_recentpaths; }

    Q_INVOKABLE void CLICKrecent(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                 int Y);
    Q_INVOKABLE void Song1Click(TObject* Sender);
    Q_INVOKABLE void Song2Click(TObject* Sender);
    Q_INVOKABLE void Song3Click(TObject* Sender);
    Q_INVOKABLE void Song4Click(TObject* Sender);
    Q_INVOKABLE void Song5Click(TObject* Sender);
    Q_INVOKABLE void Song6Click(TObject* Sender);

private:
    void opensong(int slot);

    TForm1& m_form;
    Opening& m_opening;
    std::array<QString, 6> m_recentpaths;
};
