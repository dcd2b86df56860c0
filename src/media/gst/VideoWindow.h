// The window in which a movie shows. The device owns it: it is made before a file opens (a
// video sink asks for its window while the file prerolls, long before we know whether the
// file has pictures), kept and sized to the movie when there is video, and gone on close.
#pragma once

#include <QWidget>

class VideoWindow : public QWidget {
public:
    explicit VideoWindow(const QString& title);

    // The native window id for the video sink; made here, on the UI thread.
    quintptr handle();
    void fitVideo(QSize size);

    // The video sink draws and redraws the window itself; Qt must not paint over it.
    QPaintEngine* paintEngine() const override { return nullptr; }
};
