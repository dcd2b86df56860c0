// The application object: its title, the windows in the order they were created (the first
// is the main window), the run loop, Terminate, and the default exception handler.
#pragma once

#include "TimerGrid.h"

#include <QList>
#include <QObject>
#include <QString>

class QEventLoop;
class TForm;

class TApplication : public QObject {
    Q_OBJECT

public:
    // Needs a QApplication. There is one application object at a time. Its timers run on the
    // steady clock; a test hands it a clock that it drives, and wakes the grid itself.
    explicit TApplication(TimerGrid::Clock clock = {});
    ~TApplication() override;

    static TApplication* instance() { return s_instance; }

    // The title is the text of the program's taskbar button: the main window's icon name.
    QString Title() const { return m_title; }
    void setTitle(const QString& title);

    // Creates a window of class T from its layout, hidden; its timers start now.
    template <typename T>
    void CreateForm(T*& reference)
    {
        CreateForm(reference, [](T*) {});
    }
    // The same, with prepare(form) run between the window's construction and its layout's
    // loading: what lends the window its handlers is added there.
    template <typename T, typename Prepare>
    void CreateForm(T*& reference, Prepare&& prepare)
    {
        auto* form = new T();
        reference = form;
        prepare(form);
        adopt(form);
    }

    TForm* MainForm() const { return m_forms.isEmpty() ? nullptr : m_forms.first(); }
    const QList<TForm*>& forms() const { return m_forms; }

    // Shows the main window and runs the event loop until Terminate.
    void Run();
    // Run's first act: shows the main window and returns once it has been painted, with no
    // timer ticking in between, so that it is first seen at the size it has now.
    void showMainForm();
    // Ends every running loop, nested modal ones included; modal showings that start
    // afterwards end at once with the cancel result.
    void Terminate();
    bool Terminated() const { return m_terminated; }

    // Runs loop inside the application's loop stack, so that Terminate can end it.
    int runLoop(QEventLoop& loop);

    // The default exception handler: a message box captioned with the title, error icon, one
    // OK button, the message with "." added when its last character sorts after ".".
    static void handleException(const QString& message);
    static QString exceptionText(const QString& message);

    // The grid that the timers of this application tick on.
    TimerGrid& timerGrid() { return m_timerGrid; }

private:
    void adopt(TForm* form);

    static inline TApplication* s_instance = nullptr;
    QString m_title;
    // Made before any window and gone after every window of the application.
    TimerGrid m_timerGrid;
    QList<TForm*> m_forms;
    QList<QEventLoop*> m_loops;
    bool m_terminated = false;
};

// The one application object of the program, as the windows reach it: `Application->Run()`,
// `if (Application)`. An object rather than a macro, so that no library header that uses the
// word (Qt's QEventLoopLocker has a `Type::Application`) is rewritten.
struct ApplicationRef {
    TApplication* operator->() const { return TApplication::instance(); }
    explicit operator bool() const { return TApplication::instance() != nullptr; }
};
inline constexpr ApplicationRef Application{};
