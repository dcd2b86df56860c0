#include "TImage.h"

#include <QPainter>
#include <stdexcept>

TImage::TImage(QWidget* parent) : TControl(parent) {}

void TImage::setPicture(const QString& resource)
{
    QImage image(resource);
    if (image.isNull())
        throw std::runtime_error("cannot load picture " + resource.toStdString());
    m_resource = resource;
    setImage(image);
}

void TImage::setImage(const QImage& image)
{
    m_image = image;
    update();
}

QImage& TImage::Bitmap()
{
    if (m_image.isNull() || m_image.format() != QImage::Format_RGB32) {
        m_image = QImage(size(), QImage::Format_RGB32);
        m_image.fill(Qt::white);
    }
    return m_image;
}

TCanvas* TImage::Canvas()
{
    Bitmap(); // the canvas always draws on m_image, made on first use
    if (!m_canvas)
        m_canvas = std::make_unique<TCanvas>(&m_image);
    return m_canvas.get();
}

void TImage::paintEvent(QPaintEvent*)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    if (m_stretch) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), m_image);
    } else if (m_center) {
        painter.drawImage((width() - m_image.width()) / 2, (height() - m_image.height()) / 2,
                          m_image);
    } else {
        painter.drawImage(0, 0, m_image);
    }
}
