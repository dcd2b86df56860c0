/*
 * Supplies the default for components without events, which refuses every name, and compares a
 * handler's parameters with an event's before methodHandler builds a call to it.
 */
#include "EventSource.h"

#include <QMetaMethod>
#include <stdexcept>

bool EventSource::bindEvent(const QString&, QObject*, int)
{
    return false;
}

namespace tk {

namespace {
bool parameterFits(const QMetaMethod& method, int i, const HandlerParameter& wanted)
{
    // Qt keeps no type for a non-const reference parameter, only its name as written.
    if (wanted.byReference)
        return method.parameterTypeName(i) == QByteArray(wanted.type.name()) + '&';
    return method.parameterMetaType(i) == wanted.type;
}
} // namespace

void checkHandler(QObject* target, int methodIndex, const QList<HandlerParameter>& parameters)
{
    const QMetaMethod method = target->metaObject()->method(methodIndex);
    bool fits = method.isValid() && method.parameterCount() == parameters.size();
    // Equal counts, checked first, keep parameters.at(i) in range; the loop ends at the first
    // parameter that does not fit.
    for (int i = 0; fits && i < method.parameterCount(); ++i)
        fits = parameterFits(method, i, parameters.at(i));
    if (!fits) {
        throw std::runtime_error("layout: handler " + method.methodSignature().toStdString() +
                                 " does not fit the event");
    }
}

} // namespace tk
