#include "TImageList.h"

#include "TCanvas.h"

#include <stdexcept>

TImageList::TImageList(QObject* owner) : TComponent(owner) {}

void TImageList::setSheet(const QString& resource)
{
    m_sheet = QImage(resource).convertToFormat(QImage::Format_RGB32);
    if (m_sheet.isNull())
        throw std::runtime_error("cannot load image list " + resource.toStdString());
    m_resource = resource;
}

QRect TImageList::frameArea(int index) const
{
    if (index < 0 || index >= m_count || m_width <= 0)
        return {};
    const int perRow = m_sheet.width() / m_width;
    if (perRow <= 0)
        return {};
    return {(index % perRow) * m_width, (index / perRow) * m_height, m_width, m_height};
}

QImage TImageList::frame(int index) const
{
    const QRect area = frameArea(index);
    return area.isNull() ? QImage() : m_sheet.copy(area);
}

// The mascot draws a frame every 120 ms: one that lies wholly on the sheet is drawn from it
// in place, without a copy; one that runs off the sheet is drawn as frame() gives it.
void TImageList::Draw(TCanvas* canvas, int x, int y, int index) const
{
    const QRect area = frameArea(index);
    if (area.isNull())
        return;
    if (m_sheet.rect().contains(area))
        canvas->Draw(x, y, m_sheet, area);
    else
        canvas->Draw(x, y, m_sheet.copy(area));
}
