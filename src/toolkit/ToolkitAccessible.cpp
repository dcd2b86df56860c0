#include "ToolkitAccessible.h"

// Before TApplication.h, whose "Application" would stand for one of QAccessible's roles.
#include <QAccessibleWidget>

#include "Guard.h"
#include "InputRule.h"
#include "TApplication.h"
#include "TForm.h"
#include "TLabel.h"
#include "TShape.h"

namespace {

class FormAccessible : public QAccessibleWidget {
public:
    // The role is settled here: a form that is not yet the main form when its interface is made
    // stays a dialog.
    explicit FormAccessible(TForm* form)
        : QAccessibleWidget(form, Application && Application->MainForm() == form
                                      ? QAccessible::Window
                                      : QAccessible::Dialog)
    {
    }

    // Named as Qt 6.4 and 6.8 name a window, from the widget itself: its icon text (the main
    // window's taskbar text) while minimized, else its caption. Qt 6.11 asks the platform
    // window for its title instead (QPlatformWindow::windowTitle, which 6.8 lacks), which
    // leaves a window that has not been shown yet, such as the error window until its first
    // error, without a name; the widget's own texts name it the same on every release.
    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !widget()->accessibleName().isEmpty())
            return QAccessibleWidget::text(t);
        const QWidget* form = widget();
        if (form->isMinimized() && !form->windowIconText().isEmpty())
            return form->windowIconText();
        if (!form->windowTitle().isEmpty())
            return form->windowTitle();
        return Application ? Application->Title() : QString();
    }
};

class LinkAccessible : public QAccessibleWidget {
public:
    explicit LinkAccessible(TShape* shape) : QAccessibleWidget(shape, QAccessible::Link) {}

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        // The label that the shape covers gives the link its words.
        const QRect area = widget()->geometry();
        // findChildren also descends into nested containers, whose labels have coordinates of
        // their own, so only siblings of the shape are compared. The label's centre decides: one
        // at (10, 10) sized 40 by 12 belongs to a shape covering (0, 0) to (59, 29), even if its
        // edges stick out.
        for (const TLabel* label : widget()->parentWidget()->findChildren<TLabel*>()) {
            if (label->parentWidget() == widget()->parentWidget() &&
                area.contains(label->geometry().center()))
                return label->Caption();
        }
        return widget()->accessibleName();
    }

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString& name) override
    {
        // The press is reported at the shape's middle, with the left button and no shift bits.
        auto* shape = static_cast<TShape*>(widget());
        // As a mouse press: nothing while the link is out of reach (below a folded window's
        // edge, or behind a modal window).
        if (name == pressAction() && tk::takesInputNow(shape))
            tk::fire(shape->OnMouseDown, shape, mbLeft, 0, shape->width() / 2, shape->height() / 2);
    }
};

} // namespace

void ToolkitAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(&ToolkitAccessible::factory);
        return true;
    }();
    Q_UNUSED(installed);
}

// Qt tries an object's class name and then those of its base classes, so null for a derived name
// still lets "TForm" or "TShape" match later.
QAccessibleInterface* ToolkitAccessible::factory(const QString& className, QObject* object)
{
    if (className == QLatin1String("TForm"))
        return new FormAccessible(static_cast<TForm*>(object));
    auto* shape = className == QLatin1String("TShape") ? static_cast<TShape*>(object) : nullptr;
    // LinkAccessible::text() searches the parent's children, hence the parent is required; a shape
    // without a press handler is no link.
    if (shape && shape->OnMouseDown && shape->parentWidget())
        return new LinkAccessible(shape);
    return nullptr;
}
