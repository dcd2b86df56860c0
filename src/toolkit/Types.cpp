/*
 * Turns the layouts' colour values, colour names and font names into what Qt draws with. Colours
 * come out of fixed tables or are unpacked from their bytes, while an unlisted font name passes
 * through unchanged.
 */
#include "Types.h"

#include <QHash>
#include <stdexcept>

namespace tk {

QColor toQColor(TColor c)
{
    // System colours: the classic light-grey desktop scheme.
    switch (static_cast<unsigned>(c)) {
    case 0xFF00000Fu: return QColor(240, 240, 240); // clBtnFace
    case 0xFF000008u: return QColor(0, 0, 0);       // clWindowText
    case 0xFF000014u: return QColor(255, 255, 255); // clBtnHighlight
    case 0xFF000010u: return QColor(160, 160, 160); // clBtnShadow
    case 0xFF000011u: return QColor(109, 109, 109); // clGrayText
    default: break;
    }
    // Red is the lowest byte, the reverse of Qt's own packed order: 0x00FF8040 gives red 64, green
    // 128, blue 255.
    const unsigned v = static_cast<unsigned>(c);
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

TColor colorFromName(const QString& name)
{
    static const QHash<QString, TColor> names = {
        {"clBlack", clBlack},
        {"clWhite", clWhite},
        {"clLime", clLime},
        {"clFuchsia", clFuchsia},
        {"clBtnFace", clBtnFace},
        {"clWindowText", clWindowText},
        {"clBtnHighlight", clBtnHighlight},
        {"clBtnShadow", clBtnShadow},
        {"clGrayText", clGrayText},
    };
    // Names match exactly, including case, so "clblack" throws.
    const auto it = names.find(name);
    if (it == names.end())
        throw std::invalid_argument("unknown colour name " + name.toStdString());
    return *it;
}

QString fontFamilyFor(const QString& layoutName)
{
    // Two layout fonts share DejaVu Sans; makeFont() tells them apart by the layout name, through
    // the stretch.
    static const QHash<QString, QString> standIns = {
        {"MS Sans Serif", "DejaVu Sans"},       {"MS Serif", "DejaVu Serif"},
        {"Comic Sans MS", "Comic Neue"},        {"Small Fonts", "DejaVu Sans"},
        {"Lucida Console", "DejaVu Sans Mono"},
    };
    return standIns.value(layoutName, layoutName);
}

} // namespace tk
