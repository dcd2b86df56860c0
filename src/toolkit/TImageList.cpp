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

QImage TImageList::frame(int index) const
{
    if (index < 0 || index >= m_count || m_width <= 0)
        return {};
    const QImage& pictures = sheet();
    const int perRow = pictures.width() / m_width;
    if (perRow <= 0)
        return {};
    return pictures.copy((index % perRow) * m_width, (index / perRow) * m_height, m_width,
                         m_height);
}

void TImageList::Draw(TCanvas* canvas, int x, int y, int index) const
{
    const QImage picture = frame(index);
    if (!picture.isNull())
        canvas->Draw(x, y, picture);
}
