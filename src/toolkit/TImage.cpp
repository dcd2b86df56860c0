#include "TImage.h"

#include <QImageReader>

#include <QPainter>
#include <stdexcept>

TImage::TImage(QWidget* parent) : TControl(parent) {}

// A layout names pictures for windows that may be shown much later, or never: the picture is
// checked now, so that a broken layout still fails as it loads, and decoded on first use.
void TImage::setPicture(const QString& resource)
{
    if (!QImageReader(resource).canRead())
        throw std::runtime_error("cannot load picture " + resource.toStdString());
    m_resource = resource;
    m_image = QImage();
    m_pictureDecoded = false;
    update();
}

const QImage& TImage::image() const
{
    if (!m_pictureDecoded) {
        m_pictureDecoded = true;
        m_image = QImage(m_resource);
    }
    return m_image;
}

void TImage::setImage(const QImage& image)
{
    m_image = image;
    m_pictureDecoded = true;
    update();
}

QImage& TImage::Bitmap()
{
    image();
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
    if (image().isNull())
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
