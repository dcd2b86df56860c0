/*
 * Turns a JSON layout into a live window by walking it depth first: a component is made by the
 * factory registered for its class name, given its font and properties, wired to its events and
 * stored in the window's member before its own children are made. The registry is the one state
 * that loads share; the rest travels as arguments. What cannot be matched ends in fail(), whose
 * exception leaves load(). Tab order is settled once the whole tree exists, and the window's own
 * events are bound last.
 */
#include "FormLoader.h"

#include "EventSource.h"
#include "TControl.h"
#include "TForm.h"
#include "ToolkitClasses.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <algorithm>
#include <stdexcept>

namespace FormLoader {
namespace {

// The map is made on first use, so a class can be registered even from a static initialiser that
// runs before main.
QHash<QString, Factory>& registry()
{
    static QHash<QString, Factory> classes;
    return classes;
}

// Being noreturn, it lets findHandler end without a return value.
[[noreturn]] void fail(const QString& what)
{
    throw std::runtime_error(("layout: " + what).toStdString());
}

// Keys that other functions consume. setProperties treats the rest as properties and throws on an
// unknown one, so a new structural key must be added here too.
bool isReserved(const QString& key)
{
    return key == QLatin1String("class") || key == QLatin1String("name") ||
           key == QLatin1String("children") || key == QLatin1String("events") ||
           key == QLatin1String("Font");
}

// The property's type decides: "clBtnFace" for an int property is looked up as a colour, while a
// string for an enumeration has a type of its own and reaches Qt's write, which resolves the key
// by name.
QVariant propertyValue(const QMetaProperty& property, const QJsonValue& value)
{
    // Colours may be written by name; every other value converts as Qt converts it.
    if (property.metaType().id() == QMetaType::Int && value.isString())
        return tk::colorFromName(value.toString());
    return value.toVariant();
}

void setProperties(QObject* object, const QJsonObject& data)
{
    const QMetaObject* meta = object->metaObject();
    // QJsonObject iterates in key order, not in the order of the layout's text, so no setter may
    // count on another having run first.
    for (auto it = data.begin(); it != data.end(); ++it) {
        if (isReserved(it.key()))
            continue;
        const int index = meta->indexOfProperty(it.key().toLatin1().constData());
        if (index < 0)
            fail(QString("%1 has no property %2").arg(object->objectName(), it.key()));
        const QMetaProperty property = meta->property(index);
        if (!property.write(object, propertyValue(property, it.value())))
            fail(QString("cannot set %1.%2").arg(object->objectName(), it.key()));
    }
}

// Without a "Font" key the object keeps the font it has. With one, missing parts take defaults:
// {"Style": ["fsBold"]} gives an empty name, height -11, bold, and clWindowText. Only a TControl
// receives the colour; a plain widget gets the font alone, and a non-widget ignores it.
void setFont(QObject* object, const QJsonObject& data)
{
    if (!data.contains(QLatin1String("Font")))
        return;
    const QJsonObject font = data.value(QLatin1String("Font")).toObject();
    const QJsonArray style = font.value(QLatin1String("Style")).toArray();
    const QJsonValue color = font.value(QLatin1String("Color"));
    const TColor fontColor = color.isString() ? tk::colorFromName(color.toString())
                                              : color.toInt(tk::clWindowText);
    const QString name = font.value(QLatin1String("Name")).toString();
    const int height = font.value(QLatin1String("Height")).toInt(-11);
    const bool bold = style.contains(QJsonValue(QStringLiteral("fsBold")));
    const bool italic = style.contains(QJsonValue(QStringLiteral("fsItalic")));
    if (auto* control = qobject_cast<TControl*>(object)) {
        control->setFontSpec(name, height, bold, italic, fontColor);
    } else if (auto* widget = qobject_cast<QWidget*>(object)) {
        widget->setFont(tk::makeFont(name, height, bold, italic));
    }
}

// A handler of the window itself, else of one of the objects that lend it theirs, in the
// order they were added; the first that has the name answers.
struct Handler {
    QObject* target;
    int method;
};

// Starts at methodOffset, so only methods declared by the owner's most derived class count;
// inherited ones such as deleteLater cannot be bound. Of several overloads the first declared is
// returned.
int methodNamed(const QObject* owner, const QString& name)
{
    const QMetaObject* meta = owner->metaObject();
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        if (QString::fromLatin1(meta->method(i).name()) == name)
            return i;
    }
    return -1;
}

Handler findHandler(TForm* form, const QString& name)
{
    QList<QObject*> owners{form};
    owners.append(form->handlerOwners());
    for (QObject* owner : owners) {
        const int method = methodNamed(owner, name);
        if (method >= 0)
            return {owner, method};
    }
    fail(QString("%1 has no handler %2").arg(form->objectName(), name));
}

// The handler is looked up before the source is checked, so a wrong handler name is reported ahead
// of an unknown event.
void bindEvents(QObject* object, TForm* form, const QJsonObject& data)
{
    const QJsonObject events = data.value(QLatin1String("events")).toObject();
    for (auto it = events.begin(); it != events.end(); ++it) {
        auto* source = dynamic_cast<EventSource*>(object);
        const Handler handler = findHandler(form, it.value().toString());
        if (!source || !source->bindEvent(it.key(), handler.target, handler.method))
            fail(QString("%1 has no event %2").arg(object->objectName(), it.key()));
    }
}

void bindMember(TForm* form, QObject* component)
{
    const QMetaObject* meta = form->metaObject();
    const int index = meta->indexOfProperty(component->objectName().toLatin1().constData());
    // Covers both -1 (no such property) and inherited properties, which a component's name must
    // not overwrite.
    if (index < meta->propertyOffset())
        return; // the window keeps no member for this component
    const QMetaProperty property = meta->property(index);
    const QMetaObject* wanted = property.metaType().metaObject();
    if (!wanted || !component->metaObject()->inherits(wanted))
        fail(QString("member %1 has the wrong type").arg(component->objectName()));
    // QVariant copies the pointer from the address given, reading a QObject* as the member's type.
    // That holds because moc requires QObject to be the first base, and the inherits test has
    // confirmed the class.
    property.write(form, QVariant(property.metaType(), &component));
}

void createChildren(TForm* form, QObject* container, const QJsonArray& children);

// The name comes first because error messages and bindMember use it. Events follow the properties,
// so setting a property here cannot call a handler from the layout.
void createComponent(TForm* form, QObject* container, const QJsonObject& data)
{
    const QString className = data.value(QLatin1String("class")).toString();
    const auto factory = registry().constFind(className);
    if (factory == registry().constEnd())
        fail("unknown class " + className);
    // The cast gives null when the container is not a widget, such as a menu; the parent is then
    // set below.
    QObject* component = (*factory)(qobject_cast<QWidget*>(container));
    // Non-visual components belong to the window, menu items to their menu.
    if (!component->isWidgetType())
        component->setParent(container->isWidgetType() ? form : container);
    component->setObjectName(data.value(QLatin1String("name")).toString());
    setFont(component, data);
    setProperties(component, data);
    if (auto* widget = qobject_cast<QWidget*>(component))
        widget->raise();
    bindEvents(component, form, data);
    bindMember(form, component);
    createChildren(form, component, data.value(QLatin1String("children")).toArray());
}

void createChildren(TForm* form, QObject* container, const QJsonArray& children)
{
    for (const auto& child : children)
        createComponent(form, container, child.toObject());
}

// The keyboard visits the window's tab stops in their TabOrder.
void orderTabStops(TForm* form)
{
    QList<TControl*> stops;
    // The search is recursive, so controls in nested containers share one ranking with the
    // window's own. Equal TabOrder values keep the order in which they were found.
    for (TControl* control : form->findChildren<TControl*>()) {
        if (control->TabStop())
            stops.append(control);
    }
    std::stable_sort(stops.begin(), stops.end(), [](const TControl* a, const TControl* b) {
        return a->TabOrder < b->TabOrder;
    });
    // Links neighbours pairwise: TabOrder 2, 0, 1 sorts to 0, 1, 2 and makes the links 0 to 1 and
    // 1 to 2. With fewer than two stops nothing is linked.
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1], stops[i]);
}

} // namespace

// Registering a name again replaces its earlier factory.
void registerClass(const QString& className, const Factory& factory)
{
    registry().insert(className, factory);
}

// The class name comes from the virtual metaObject(), so the window must be fully constructed:
// called from a base class constructor, this would look for the base's layout.
void load(TForm* form)
{
    load(form, QStringLiteral(":/layouts/%1.json")
                   .arg(QString::fromLatin1(form->metaObject()->className())));
}

void load(TForm* form, const QString& resource)
{
    tk::registerToolkitClasses();
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        fail("cannot read " + resource);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (document.isNull())
        fail(resource + ": " + error.errorString());
    const QJsonObject data = document.object();
    form->setObjectName(data.value(QLatin1String("name")).toString());
    setFont(form, data);
    setProperties(form, data);
    createChildren(form, form, data.value(QLatin1String("children")).toArray());
    orderTabStops(form);
    bindEvents(form, form, data);
}

} // namespace FormLoader
