#include "EventSource.h"

bool EventSource::bindEvent(const QString&, QObject*, int)
{
    return false;
}
