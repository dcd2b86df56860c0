#include "ModalDriver.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace ModalDriver {

// Generous: the offscreen platform shows windows at once, but a loaded machine may not.
constexpr int kWaitMs = 20000;

QWidget* waitForModal()
{
    const bool up = QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; },
                                    kWaitMs);
    return up ? QApplication::activeModalWidget() : nullptr;
}

void onNextModal(std::function<void(QWidget*)> action)
{
    QTimer::singleShot(0, [action = std::move(action)] {
        QPointer<QWidget> modal = waitForModal();
        if (!modal)
            return;
        action(modal);
        // A QTest check that failed inside the action returned early: end the showing.
        if (QTest::currentTestFailed() && modal && modal->isVisible())
            modal->close();
    });
}

} // namespace ModalDriver
