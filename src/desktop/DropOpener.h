// Drag and drop on the main window: one local file dropped on it opens as a chosen file does
// (without playing); anything else (text, a link to the web, several files, a folder) is
// refused, and the cursor shows it.
#pragma once

#include <QObject>
#include <QString>

class PlayerBridge;
class QMimeData;
class QWidget;

class DropOpener : public QObject {
    Q_OBJECT

public:
    // Makes window take drops and watches them.
    DropOpener(QWidget* window, PlayerBridge* bridge);

    // The one local file that the data names, or empty when it names anything else.
    static QString droppedFile(const QMimeData* data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PlayerBridge* m_bridge;
};
