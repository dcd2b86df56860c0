// Value types shared by every component of the toolkit: colours, fonts, mouse and close
// arguments, modal results and the event signatures that handlers are bound to.
#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <functional>

using TObject = QObject;

// A colour as the layouts store it: 0x00BBGGRR, or a system colour (high byte 0xFF).
using TColor = int;

namespace tk {
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clBtnFace = static_cast<int>(0xFF00000Fu);
constexpr TColor clWindowText = static_cast<int>(0xFF000008u);
constexpr TColor clBtnHighlight = static_cast<int>(0xFF000014u);
constexpr TColor clBtnShadow = static_cast<int>(0xFF000010u);
constexpr TColor clGrayText = static_cast<int>(0xFF000011u);

QColor toQColor(TColor c);
// Parses a layout colour: a number, or a name such as "clBtnFace". Throws on an unknown name.
TColor colorFromName(const QString& name);
// The font that stands in for a layout's font name on this system ("Comic Sans MS" ...).
QString fontFamilyFor(const QString& layoutName);
} // namespace tk

enum TMouseButton { mbLeft, mbRight, mbMiddle };
using TShiftState =
    int; // bits: ssShift 1, ssAlt 2, ssCtrl 4, ssLeft 8, ssRight 16, ssMiddle 32, ssDouble 64
enum TCloseAction { caNone, caHide, caFree, caMinimize };

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
