#include "TImageList.h"

#include "TCanvas.h"

#include <QImageReader>

#include <stdexcept>

TImageList::TImageList(QObject* owner) : TComponent(owner) {}

// The sheet is checked as the layout loads, so that a broken layout still fails there, and
// decoded when the first picture is drawn, once the windows are up.
void TImageList::setSheet(const QString& resource)
{
    if (!QImageReader(resource).canRead())
        throw std::runtime_error("cannot load image list " + resource.toStdString());
    m_resource = resource;
    m_sheet = QImage();
}

const QImage& TImageList::sheet() const
{
    if (m_sheet.isNull() && !m_resource.isEmpty())
        m_sheet = QImage(m_resource).convertToFormat(QImage::Format_RGB32);
    return m_sheet;
}

QRect TImageList::frameArea(int index) const
{
    if (index < 0 || index >= m_count || m_width <= 0)
        return {};
    const QImage& pictures = sheet();
    const int perRow = pictures.width() / m_width;
    if (perRow <= 0)
        return {};
    return {(index % perRow) * m_width, (index / perRow) * m_height, m_width, m_height};
}

QImage TImageList::frame(int index) const
{
    const QRect area = frameArea(index);
    return area.isNull() ? QImage() : sheet().copy(area);
}

// The mascot draws a frame every 120 ms: one that lies wholly on the sheet is drawn from it
// in place, without a copy; one that runs off the sheet is drawn as frame() gives it.
void TImageList::Draw(TCanvas* canvas, int x, int y, int index) const
{
    const QRect area = frameArea(index);
    if (area.isNull())
        return;
    const QImage& pictures = sheet();
    if (pictures.rect().contains(area))
        canvas->Draw(x, y, pictures, area);
    else
        canvas->Draw(x, y, pictures.copy(area));
}
