// Builds a window from its layout: the JSON resource ":/layouts/<ClassName>.json".
//
// A layout is one object for the window; its keys are the window's properties, plus
//   "children": [ ... ]   the components, in creation (and painting) order;
//   "events":  { "OnCreate": "handlerName", ... }
//   "Font":    { "Name": "MS Sans Serif", "Height": -11, "Style": ["fsItalic"], "Color": 0 }
// Each component is an object with "class" (a registered class name, e.g. "TLabel"), "name"
// (also the name of the window's member that receives it), its properties (Q_PROPERTY
// names), and optionally "events", "Font" and, for containers, "children".
// Colours are numbers (0x00BBGGRR, as decimal) or names such as "clBtnFace"; enumerations
// are written by name ("bsToolWindow").
//
// Members: a window declares Q_PROPERTY(TLabel* Label1 MEMBER Label1) for each component it
// uses; the loader fills it. Handlers: Q_INVOKABLE methods found by name, of the window or of
// an object that lends the window its handlers (TForm::addHandlers); the parameters must match
// the event (TObject* Sender for notifications).
// Anything that does not match (unknown class, property, handler or member) throws: a layout
// with a typo must not load half-way.
#pragma once

#include <QString>
#include <functional>

class QObject;
class QWidget;
class TForm;

namespace FormLoader {

using Factory = std::function<QObject*(QWidget* parent)>;

// Makes `className` creatable from layouts. The toolkit registers its own classes itself.
void registerClass(const QString& className, const Factory& factory);

template <typename T>
void registerClass(const QString& className)
{
    registerClass(className, [](QWidget* parent) -> QObject* { return new T(parent); });
}

// Loads ":/layouts/<class name of form>.json" into form.
void load(TForm* form);
void load(TForm* form, const QString& resource);

} // namespace FormLoader
