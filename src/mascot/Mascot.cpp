#include "mascot/Mascot.h"

#include "main_window/TForm1.h"

#include <QEvent>

Mascot::Mascot(TForm1& form) : QObject(&form), m_form(form)
{
    connect(&form, &TForm1::startupFinished, this, [this] { m_mascotstep = 1; });
    form.installEventFilter(this);
}

void Mascot::putgorble(int index)
{
    m_form.ImageList1->Draw(m_form.Image1->Canvas(), 0, 0, index);
    m_form.Image1->Repaint();
}

void Mascot::Timer3Timer(TObject*)
{
    m_mascotframe = m_mascotframe + m_mascotstep;
    if (m_mascotframe == 15)
        m_mascotstep = -1;
    if (m_mascotframe == 9)
        m_mascotstep = 1;
    putgorble(m_mascotframe);
    m_form.Image1->Repaint();
}

void Mascot::CLICKgorble(TObject*, TMouseButton, TShiftState, int, int)
{
    if (m_form.Tag == 2) {
        m_form.setClientWidth(271);
        m_form.Tag = 1;
        return;
    }
    m_form.setClientWidth(350);
    m_form.Tag = 2;
    m_mascotstep = 1;
    m_mascotframe = 1;
    putgorble(1);
}

// While the column lies outside the window nobody sees the dance: the timer is held, its ticks
// served in batches with the other unseen ones, and widening the window serves what it owes
// before the column is painted, so the frame shown is the one the ticks have reached. Until
// the start-up tick has set the step it ticks on its own, so that no tick of before it comes
// after it. The window's own resize handling does nothing that this depends on, so the filter
// may run before it.
bool Mascot::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_form && event->type() == QEvent::Resize) {
        TTimer* timer = m_form.Timer3;
        if (timer && m_form.Image1 && m_form.Timer2)
            timer->setHeld(!m_form.Timer2->Enabled() && m_form.Image1->x() >= m_form.width());
    }
    return false;
}
