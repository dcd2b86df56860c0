// What screen readers see of the toolkit's own windows and links. A window is a window (the
// main one) or a dialog (every other), named by its caption, or by the application's title
// when it has none (the splash). A link is an invisible shape that catches presses over a
// label: a link named by that label's caption, pressed by its "press" action as by the mouse.
#pragma once

class QAccessibleInterface;
class QObject;
class QString;

class ToolkitAccessible {
public:
    // Installs the factory with QAccessible; once is enough, more is harmless.
    static void install();
    static QAccessibleInterface* factory(const QString& className, QObject* object);
};
