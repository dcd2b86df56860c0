/*
 * Filters the window's drag and drop events and passes an accepted file to the bridge. The same
 * test judges the drag while it hovers and the drop itself, so the cursor and the outcome follow
 * one rule.
 */
#include "desktop/DropOpener.h"

#include "desktop/PlayerBridge.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

DropOpener::DropOpener(QWidget* window, PlayerBridge* bridge) : QObject(window), m_bridge(bridge)
{
    window->setAcceptDrops(true);
    window->installEventFilter(this);
}

QString DropOpener::droppedFile(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return {};
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return {};
    const QString host = urls.first().host();
    if (!host.isEmpty() && host != QLatin1String("localhost"))
        return {};
    const QString path = urls.first().toLocalFile();
    return path.isEmpty() || QFileInfo(path).isDir() ? QString() : path;
}

bool DropOpener::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (droppedFile(drag->mimeData()).isEmpty())
            drag->ignore();
        else
            drag->acceptProposedAction();
        // True ends the event here, for refused drags as well; the window's own handlers do not
        // see it.
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString path = droppedFile(drop->mimeData());
        if (path.isEmpty()) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        // Opened from the event loop, not inside the drop: the error windows are modal.
        m_bridge->requestOpen(path, false);
        return true;
    }
    default: return QObject::eventFilter(watched, event);
    }
}
