// The dancing mascot in the main window's mascot column: a run-up through frames 1 to 8, then
// the dance loop 9..15..9 for ever, one frame every tick of Timer3, seen or not. It watches the
// window's resizes to hold its timer while the column lies outside the window.
#pragma once

#include "toolkit/Types.h"

#include <QObject>

class TForm1;

class Mascot : public QObject {
    Q_OBJECT

public:
    // Belongs to the window; the dance steps on from the window's start-up tick.
    explicit Mascot(TForm1& form);

    void putgorble(int index);
    Q_INVOKABLE void Timer3Timer(TObject* Sender);
    Q_INVOKABLE void CLICKgorble(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                 int Y);

    int mascotframe() const { return m_mascotframe; }
    int mascotstep() const { return m_mascotstep; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TForm1& m_form;
    int m_mascotframe = 0;
    int m_mascotstep = 0;
};
