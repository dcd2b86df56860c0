/*
 * Sets up a top-level native window that leaves its painting to the video sink.
 */
#include "media/gst/VideoWindow.h"

VideoWindow::VideoWindow(const QString& title) : QWidget(nullptr)
{
    setWindowTitle(title);
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    resize(320, 240);
}

quintptr VideoWindow::handle()
{
    return static_cast<quintptr>(winId());
}

void VideoWindow::fitVideo(QSize size)
{
    // An invalid or empty size leaves the window as it was.
    if (size.isValid() && !size.isEmpty())
        resize(size);
}
