#include "TApplication.h"

#include "TForm.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QMessageBox>

TApplication::TApplication()
{
    Q_ASSERT(qobject_cast<QApplication*>(QCoreApplication::instance()));
    s_instance = this;
}

TApplication::~TApplication()
{
    // Windows go in the reverse order of their creation; the main window goes last.
    while (!m_forms.isEmpty())
        delete m_forms.takeLast();
    if (s_instance == this)
        s_instance = nullptr;
}

void TApplication::adopt(TForm* form)
{
    m_forms.append(form);
    form->create();
}

void TApplication::Run()
{
    if (m_terminated)
        return;
    if (TForm* main = MainForm())
        main->Show();
    QEventLoop loop;
    runLoop(loop);
}

int TApplication::runLoop(QEventLoop& loop)
{
    if (m_terminated)
        return -1;
    m_loops.append(&loop);
    const int result = loop.exec();
    m_loops.removeOne(&loop);
    return result;
}

void TApplication::Terminate()
{
    m_terminated = true;
    for (QEventLoop* loop : std::as_const(m_loops))
        loop->exit(0);
    // Dialogs of the platform (the file chooser, message boxes) run loops of their own.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible())
            dialog->reject();
    }
}

QString TApplication::exceptionText(const QString& message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void TApplication::handleException(const QString& message)
{
    const QString title = s_instance ? s_instance->Title() : QString();
    QMessageBox box(QMessageBox::Critical, title, exceptionText(message), QMessageBox::Ok);
    box.setObjectName(QStringLiteral("ExceptionBox"));
    box.exec();
}
