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

QImage TImageList::frame(int index) const
{
    if (index < 0 || index >= m_count || m_width <= 0)
        return {};
    const int perRow = m_sheet.width() / m_width;
    if (perRow <= 0)
        return {};
    return m_sheet.copy((index % perRow) * m_width, (index / perRow) * m_height, m_width, m_height);
}

void TImageList::Draw(TCanvas* canvas, int x, int y, int index) const
{
    const QImage picture = frame(index);
    if (!picture.isNull())
        canvas->Draw(x, y, picture);
}
