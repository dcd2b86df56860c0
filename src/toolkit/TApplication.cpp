#include "TApplication.h"

#include "StartupTimeline.h"
#include "TForm.h"
#include "ToolkitAccessible.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QEventLoop>
#include <QMessageBox>
#include <QThread>

namespace {
// How long the first showing of the main window may wait for its first paint.
constexpr int kFirstPaintWaitMs = 2000;
} // namespace

TApplication::TApplication(TimerGrid::Clock clock) : m_timerGrid(std::move(clock))
{
    Q_ASSERT(qobject_cast<QApplication*>(QCoreApplication::instance()));
    s_instance = this;
    ToolkitAccessible::install();
}

TApplication::~TApplication()
{
    // Windows go in the reverse order of their creation; the main window goes last.
    while (!m_forms.isEmpty())
        delete m_forms.takeLast();
    if (s_instance == this)
        s_instance = nullptr;
}

void TApplication::setTitle(const QString& title)
{
    m_title = title;
    if (TForm* main = MainForm())
        main->setTaskbarText(title);
}

void TApplication::adopt(TForm* form)
{
    m_forms.append(form);
    form->create();
    if (form == MainForm())
        form->setTaskbarText(m_title);
}

void TApplication::Run()
{
    if (m_terminated)
        return;
    showMainForm();
    QEventLoop loop;
    runLoop(loop);
}

void TApplication::showMainForm()
{
    TForm* main = MainForm();
    if (!main)
        return;
    // Its icon's pictures (every size, up to 256 pixels) wait until it is on screen.
    main->holdIcon(true);
    main->Show();
    StartupTimeline::mark("main window shown");
    // The timers of the windows started when the windows were made and may be due already;
    // the window system's answers (map, expose) come first, and a window that never gets
    // painted (no window system answering) holds nothing up for long.
    const QDeadlineTimer deadline(kFirstPaintWaitMs);
    while (!main->Painted() && !deadline.hasExpired() && !m_terminated) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                        QEventLoop::X11ExcludeTimers);
        if (!main->Painted())
            QThread::msleep(1);
    }
    StartupTimeline::mark("main window painted");
    main->holdIcon(false);
    // Windows the program does not lay out itself (the chooser, message boxes) carry the
    // main window's icon too.
    QApplication::setWindowIcon(main->windowIcon());
    StartupTimeline::mark("main window's icon");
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
