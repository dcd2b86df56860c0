// Drag and drop on the main window: one local file dropped on it opens as a chosen file does
// (without playing); anything else (text, a link to the web, several files, a folder) is
// refused, and the cursor shows it. Whether the file is a folder is asked once per drag, on a
// worker with a short deadline: a file on a share that does not answer in time is refused too,
// and the window never waits on the share.
#pragma once

#include <QObject>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

class PlayerBridge;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;
class QWidget;

class DropOpener : public QObject {
    Q_OBJECT

public:
    // Makes window take drops and watches them.
    DropOpener(QWidget* window, PlayerBridge* bridge);

    // The one local file that the data names, or empty when it names anything else; asks the
    // file system nothing.
    static QString localFile(const QMimeData* data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the drag in progress names, and the file it brings (empty when refused).
    struct Drag {
        QString named;
        QString file;
    };

    // The file that the drag brings: asked at its enter, then kept until the drop or the leave.
    QString fileOfDrag(const QMimeData* data);
    // `path` when the file system says in time that it is no folder; empty else.
    QString checked(const QString& path);
    void dragged(QDragMoveEvent* drag);
    void dropped(QDropEvent* drop);

    PlayerBridge* m_bridge;
    std::optional<Drag> m_drag;
    // Paths whose check missed its deadline and has not come back yet; shared with the late
    // ends of those checks, which run on the UI thread.
    std::shared_ptr<QSet<QString>> m_unanswered = std::make_shared<QSet<QString>>();
};
