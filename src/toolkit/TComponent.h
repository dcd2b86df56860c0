// The base of the non-visual components of a window (timers, menus, the file chooser, the image
// list): a named object owned by its window, with a Tag for small state.
#pragma once

#include "EventSource.h"

#include <QObject>

class TComponent : public QObject, public EventSource {
    Q_OBJECT
    Q_PROPERTY(int Tag MEMBER Tag)

public:
    explicit TComponent(QObject* owner = nullptr) : QObject(owner) {}

    int Tag = 0;
};
