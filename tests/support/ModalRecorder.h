// Answers the modal windows that come up while a test drives the program, and records every
// showing: the file chooser gets the paths queued for it typed into its name field (an empty
// path cancels it), the program's windows get their OK button pressed, a message box is
// closed. For the error window the text it shows is recorded at each showing.
#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>

class QWidget;

namespace apptest {

struct Showing {
    QString window;        // class name: "TForm5", "TForm7", "QFileDialog", ...
    QString text;          // Form5's Label3 (or a message box's text) as it was shown
    bool answered = false; // the recorder had to close it; false when it ended by itself
};

class ModalRecorder : public QObject {
public:
    ModalRecorder();
    ~ModalRecorder() override;

    // Paths for the next showings of the file chooser, in order; "" cancels one.
    void choose(const QStringList& paths) { m_choices += paths; }
    // Runs on each showing of windows of that class before the usual answer, which is skipped
    // when the peek has closed the window itself.
    void peekAt(const QString& window, std::function<void(QWidget*)> peek);

    const QList<Showing>& showings() const { return m_showings; }
    QStringList windows() const;
    int count(const QString& window) const;
    // The texts of the error window's showings, in order.
    QStringList errorTexts() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void record(QWidget* window);
    void answer(QWidget* window, int index);
    void answerChooser(QWidget* dialog);

    QList<Showing> m_showings;
    QStringList m_choices;
    QString m_peeked;
    std::function<void(QWidget*)> m_peek;
};

} // namespace apptest
