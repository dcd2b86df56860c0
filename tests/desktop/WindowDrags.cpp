/*
 * Builds Qt drag events by hand and sends them straight to Form1, which must already exist.
 * sendEvent returns after the window has handled the event, so its accepted flag can be read at
 * once as the answer.
 */
#include "WindowDrags.h"

#include "main_window/TForm1.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QtGlobal>

namespace desktoptest {

namespace {

const QPoint kAt(40, 20);

} // namespace

bool dragEnter(QMimeData* data)
{
    QDragEnterEvent enter(kAt, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Form1, &enter);
    return enter.isAccepted();
}

bool dragMove(QMimeData* data)
{
    QDragMoveEvent move(kAt, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Form1, &move);
    return move.isAccepted();
}

bool drop(QMimeData* data)
{
    QDropEvent drop(kAt, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Form1, &drop);
    return drop.isAccepted();
}

void dragLeave()
{
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(Form1, &leave);
}

bool dragAndDrop(QMimeData* data)
{
    const bool entered = dragEnter(data);
    // A mismatch is only warned about; the enter's answer alone decides whether the drop follows.
    if (entered != dragMove(data))
        qWarning("drag enter and move disagree");
    // A refused enter ends here with false, and no drop or leave is sent.
    return entered && drop(data);
}

} // namespace desktoptest
