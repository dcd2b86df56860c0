/*
 * Cuts a button's icon out of one bitmap of equally wide glyphs side by side, the first for the
 * normal look and the second, if any, for the disabled one.
 */
#include "TBitBtn.h"

#include <QBitmap>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <stdexcept>

TBitBtn::TBitBtn(QWidget* parent) : TButton(parent) {}

namespace {
QPixmap glyphPart(const QImage& sheet, int index, int count)
{
    const int w = sheet.width() / count;
    QImage part =
        sheet.copy(index * w, 0, w, sheet.height()).convertToFormat(QImage::Format_ARGB32);
    // Taken from the whole sheet, not from the part, so both glyphs lose the same colour.
    const QRgb transparent = sheet.pixel(0, sheet.height() - 1);
    for (int y = 0; y < part.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(part.scanLine(y));
        for (int x = 0; x < part.width(); ++x) {
            if (line[x] == transparent)
                line[x] = 0;
        }
    }
    return QPixmap::fromImage(part);
}
} // namespace

void TBitBtn::setGlyph(const QString& resource)
{
    const QImage sheet(resource);
    // Thrown before anything is stored, so a failed load keeps the earlier glyph and icon.
    if (sheet.isNull())
        throw std::runtime_error("cannot load glyph " + resource.toStdString());
    m_glyph = resource;
    // A count of zero or less becomes 1, which also protects the divisions by count.
    const int count = std::max(1, m_numGlyphs);
    QIcon icon(glyphPart(sheet, 0, count));
    if (count > 1)
        icon.addPixmap(glyphPart(sheet, 1, count), QIcon::Disabled);
    button()->setIcon(icon);
    button()->setIconSize(QSize(sheet.width() / count, sheet.height()));
}

void TBitBtn::setNumGlyphs(int count)
{
    // The loader sets properties in name order, Glyph before NumGlyphs: cut the sheet again.
    m_numGlyphs = count;
    if (!m_glyph.isEmpty())
        setGlyph(m_glyph);
}
