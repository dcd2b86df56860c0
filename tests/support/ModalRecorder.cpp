#include "ModalRecorder.h"

#include "errors/TForm5.h"
#include "toolkit/TButton.h"
#include "toolkit/TForm.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace apptest {

ModalRecorder::ModalRecorder()
{
    qApp->installEventFilter(this);
}

ModalRecorder::~ModalRecorder()
{
    qApp->removeEventFilter(this);
}

void ModalRecorder::peekAt(const QString& window, std::function<void(QWidget*)> peek)
{
    m_peeked = window;
    m_peek = std::move(peek);
}

QStringList ModalRecorder::windows() const
{
    QStringList names;
    for (const Showing& s : m_showings)
        names << s.window;
    return names;
}

int ModalRecorder::count(const QString& window) const
{
    return int(windows().count(window));
}

QStringList ModalRecorder::errorTexts() const
{
    QStringList texts;
    for (const Showing& s : m_showings) {
        if (s.window == QLatin1String("TForm5"))
            texts << s.text;
    }
    return texts;
}

bool ModalRecorder::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (w->isWindow() && (w->isModal() || w->testAttribute(Qt::WA_ShowModal)))
            record(w);
    }
    return QObject::eventFilter(watched, event);
}

// The answer runs from the window's own modal loop; a showing that ends before its loop
// runs (the application is ending) is never answered.
void ModalRecorder::record(QWidget* window)
{
    Showing showing{QString::fromLatin1(window->metaObject()->className()), {}, false};
    if (auto* form5 = qobject_cast<TForm5*>(window))
        showing.text = form5->Label3->Caption();
    else if (auto* box = qobject_cast<QMessageBox*>(window))
        showing.text = box->text();
    m_showings << showing;
    const int index = int(m_showings.size()) - 1;
    QPointer<QWidget> guard = window;
    QTimer::singleShot(0, this, [this, guard, index] {
        if (guard && guard->isVisible())
            answer(guard, index);
    });
}

void ModalRecorder::answer(QWidget* window, int index)
{
    m_showings[index].answered = true;
    if (m_showings[index].window == m_peeked && m_peek) {
        m_peek(window);
        if (!window->isVisible())
            return;
    }
    if (qobject_cast<QFileDialog*>(window)) {
        answerChooser(window);
    } else if (auto* form = qobject_cast<TForm*>(window)) {
        // The window's own OK: its button with a modal result.
        for (TButton* button : form->findChildren<TButton*>()) {
            if (button->ModalResult != mrNone) {
                button->button()->click();
                return;
            }
        }
        form->Close();
    } else if (auto* dialog = qobject_cast<QDialog*>(window)) {
        dialog->reject();
    } else {
        window->close();
    }
}

// Types the path into the chooser's name field and presses Open, or presses Cancel.
void ModalRecorder::answerChooser(QWidget* dialog)
{
    const QString choice = m_choices.isEmpty() ? QString() : m_choices.takeFirst();
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    if (!buttons) {
        static_cast<QDialog*>(dialog)->reject();
        return;
    }
    if (choice.isEmpty()) {
        buttons->button(QDialogButtonBox::Cancel)->click();
        return;
    }
    // Typing goes into the focused name field; the chooser then drops the file it had
    // selected before in favour of the typed one.
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    dialog->activateWindow();
    (void)QTest::qWaitForWindowActive(dialog);
    edit->setFocus(Qt::OtherFocusReason);
    edit->setText(choice);
    buttons->button(QDialogButtonBox::Open)->click();
}

} // namespace apptest
