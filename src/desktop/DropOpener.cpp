#include "desktop/DropOpener.h"

#include "desktop/PlayerBridge.h"
#include "media/base/BoundedStep.h"

#include <QDeadlineTimer>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace {

// How long a drag waits for the stat that tells a file from a folder. A local disk answers in
// microseconds and a share that works in a few milliseconds; past this the share is taken as
// not answering. Short enough that the cursor does not seem to stick, and far below the half
// second that any one command may hold the window.
constexpr int kFolderCheckMs = 150;

} // namespace

DropOpener::DropOpener(QWidget* window, PlayerBridge* bridge) : QObject(window), m_bridge(bridge)
{
    window->setAcceptDrops(true);
    window->installEventFilter(this);
}

QString DropOpener::localFile(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return {};
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return {};
    const QString host = urls.first().host();
    if (!host.isEmpty() && host != QLatin1String("localhost"))
        return {};
    return urls.first().toLocalFile();
}

// A share that did not answer is not asked again until its last stat has come back: that one
// would only wait again, and leave one more worker behind.
QString DropOpener::checked(const QString& path)
{
    if (path.isEmpty() || m_unanswered->contains(path))
        return {};
    const std::optional<bool> isDir = BoundedStep::run<bool>(
        [path] { return QFileInfo(path).isDir(); }, QDeadlineTimer(kFolderCheckMs),
        [unanswered = m_unanswered, path] { unanswered->remove(path); });
    if (!isDir) {
        m_unanswered->insert(path);
        return {};
    }
    return *isDir ? QString() : path;
}

// Drag moves come many times a second, all with the data of the drag's enter.
QString DropOpener::fileOfDrag(const QMimeData* data)
{
    const QString named = localFile(data);
    if (!m_drag || m_drag->named != named)
        m_drag = Drag{named, checked(named)};
    return m_drag->file;
}

void DropOpener::dragged(QDragMoveEvent* drag)
{
    if (fileOfDrag(drag->mimeData()).isEmpty())
        drag->ignore();
    else
        drag->acceptProposedAction();
}

void DropOpener::dropped(QDropEvent* drop)
{
    const QString path = fileOfDrag(drop->mimeData());
    m_drag.reset();
    if (path.isEmpty()) {
        drop->ignore();
        return;
    }
    drop->acceptProposedAction();
    // Opened from the event loop, not inside the drop: the error windows are modal.
    m_bridge->requestOpen(path, false);
}

bool DropOpener::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
        m_drag.reset(); // each drag asks anew: the file may have changed since the last one
        dragged(static_cast<QDragEnterEvent*>(event));
        return true;
    case QEvent::DragMove: dragged(static_cast<QDragMoveEvent*>(event)); return true;
    case QEvent::DragLeave: m_drag.reset(); return QObject::eventFilter(watched, event);
    case QEvent::Drop: dropped(static_cast<QDropEvent*>(event)); return true;
    default: return QObject::eventFilter(watched, event);
    }
}
