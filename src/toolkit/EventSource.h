// Components whose events a layout can bind to handlers of their window, by handler name.
#pragma once

#include <QList>
#include <QMetaObject>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <type_traits>

class EventSource {
public:
    virtual ~EventSource() = default;
    // Binds the event named `event` to the method `methodIndex` of `target`; false when this
    // component has no such event.
    virtual bool bindEvent(const QString& event, QObject* target, int methodIndex);
};

namespace tk {
// One parameter of an event, as a handler must declare it.
struct HandlerParameter {
    QMetaType type;
    bool byReference = false;
};

template <typename T>
HandlerParameter handlerParameter()
{
    return {QMetaType::fromType<std::remove_cvref_t<T>>(), std::is_reference_v<T>};
}

// Throws when the method's parameters are not exactly `parameters`: a call through the
// meta-object system hands over an argument list of the event's shape, and a handler of
// another shape would read arguments that are not there.
void checkHandler(QObject* target, int methodIndex, const QList<HandlerParameter>& parameters);

// A callable that invokes a handler method of `target` through Qt's meta-object system.
// The handler's parameters must be exactly Args (references included: an in/out flag is
// passed by reference and the handler's change is seen by the caller).
template <typename... Args>
std::function<void(Args...)> methodHandler(QObject* target, int methodIndex)
{
    checkHandler(target, methodIndex, {handlerParameter<Args>()...});
    return [target, methodIndex](Args... args) {
        void* argv[] = {nullptr,
                        const_cast<void*>(static_cast<const void*>(std::addressof(args)))...};
        QMetaObject::metacall(target, QMetaObject::InvokeMetaMethod, methodIndex, argv);
    };
}
} // namespace tk
