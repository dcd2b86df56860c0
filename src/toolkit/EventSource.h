// Components whose events a layout can bind to handlers of their window, by handler name.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class EventSource {
public:
    virtual ~EventSource() = default;
    // Binds the event named `event` to the method `methodIndex` of `target`; false when this
    // component has no such event.
    virtual bool bindEvent(const QString& event, QObject* target, int methodIndex);
};

namespace tk {
// A callable that invokes a handler method of `target` through Qt's meta-object system.
// The handler's parameters must be exactly Args (references included: an in/out flag is
// passed by reference and the handler's change is seen by the caller).
template <typename... Args>
std::function<void(Args...)> methodHandler(QObject* target, int methodIndex)
{
    return [target, methodIndex](Args... args) {
        void* argv[] = {nullptr, const_cast<void*>(
                                     static_cast<const void*>(std::addressof(args)))...};
        QMetaObject::metacall(target, QMetaObject::InvokeMetaMethod, methodIndex, argv);
    };
}
} // namespace tk
