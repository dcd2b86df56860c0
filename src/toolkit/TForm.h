// A window. Its components and handlers come from its layout (TFormN.json, loaded by class
// name); client-size setters keep the window's top-left corner; the first showing centres its
// frame at the size it has then; ShowModal runs a nested loop and returns the modal result.
// Before each showing the window manager learns what the border style asks for (caption
// buttons, a taskbar entry for the main window only, the icon name).
#pragma once

#include <algorithm>

#include "EventSource.h"
#include "Types.h"

#include <QList>
#include <QWidget>

class QEventLoop;

class TForm : public QWidget, public EventSource {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(int ClientWidth READ ClientWidth WRITE setClientWidth)
    Q_PROPERTY(int ClientHeight READ ClientHeight WRITE setClientHeight)
    Q_PROPERTY(int Height READ Height WRITE setHeight)
    Q_PROPERTY(int Left READ Left WRITE setLeft)
    Q_PROPERTY(int Top READ Top WRITE setTop)
    Q_PROPERTY(TFormBorderStyle BorderStyle READ BorderStyle WRITE setBorderStyle)
    Q_PROPERTY(bool SystemMenu READ SystemMenu WRITE setSystemMenu)
    Q_PROPERTY(TPosition Position MEMBER m_position)
    Q_PROPERTY(int Color READ Color WRITE setColor)
    Q_PROPERTY(QString Icon READ Icon WRITE setIcon)
    Q_PROPERTY(int Tag MEMBER Tag)
    Q_PROPERTY(bool ScreenSnap MEMBER m_screenSnap)
    Q_PROPERTY(int SnapBuffer MEMBER m_snapBuffer)

public:
    enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
    Q_ENUM(TFormBorderStyle)
    enum TPosition { poDesigned, poScreenCenter };
    Q_ENUM(TPosition)

    TForm();
    ~TForm() override;

    // Loads the layout and runs OnCreate; the application calls it once, right after
    // construction (members of the derived class exist by then).
    void create();

    QString Caption() const { return windowTitle(); }
    void setCaption(const QString& caption) { setWindowTitle(caption); }
    int ClientWidth() const { return width(); }
    int ClientHeight() const { return height(); }
    void setClientWidth(int w) { setClientSize(w, height()); }
    void setClientHeight(int h) { setClientSize(width(), h); }
    // The outer height, caption bar and borders included. A frame may be taller than the whole
    // window asked for (weston's X11 frames carry their drop shadow: 97 pixels of height around
    // a tool window); the window then has no client area, as on the desktop the layouts were
    // drawn for, until a client size is set.
    int Height() const { return height() + frameExtent().height(); }
    void setHeight(int h) { setClientHeight(clientExtent(h, frameExtent().height())); }
    // The client extent that an outer extent leaves inside a frame.
    static int clientExtent(int outer, int frame) { return std::max(0, outer - frame); }
    int Left() const { return pos().x(); }
    int Top() const { return pos().y(); }
    void setLeft(int x) { move(x, pos().y()); }
    void setTop(int y) { move(pos().x(), y); }
    TFormBorderStyle BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(TFormBorderStyle style);
    bool SystemMenu() const { return m_systemMenu; }
    void setSystemMenu(bool on);
    TColor Color() const { return m_color; }
    void setColor(TColor c);
    QString Icon() const { return m_icon; }
    // The icon's pictures are read and handed to the window system when the window is first
    // shown (a window that never shows costs nothing); while held, not even then.
    void setIcon(const QString& resource);
    // Keeps the icon back (the main window's first paint comes first) or, released, gives it
    // to a window that is shown already.
    void holdIcon(bool held);

    void Show();
    void Hide();
    void Close();
    // A window other than the main one holds its timers while it is hidden: nobody sees what
    // their ticks do, so they are served in batches (TTimer::setHeld), in the order they came
    // due. Showing it serves what they owe before anything of it is painted.
    void setVisible(bool visible) override;
    TModalResult ShowModal();
    TModalResult ModalResult() const { return m_modalResult; }
    void setModalResult(TModalResult result);
    bool Modal() const { return m_modalLoop != nullptr; }
    // True while the window system has this window as the active one.
    bool Active() const { return m_active; }
    // True once the window has been painted on screen.
    bool Painted() const { return m_painted; }
    // The text that taskbars and pagers show for the window (its icon name).
    void setTaskbarText(const QString& text);

    // An object whose Q_INVOKABLE methods the layout may name as this window's handlers, as if
    // they were the window's own (the window's own come first). Added before create(); the
    // window does not take ownership.
    void addHandlers(QObject* owner) { m_handlerOwners.append(owner); }
    const QList<QObject*>& handlerOwners() const { return m_handlerOwners; }

    int Tag = 0;
    TNotifyEvent OnCreate;
    TNotifyEvent OnActivate;
    TCloseEvent OnClose;

    bool bindEvent(const QString& event, QObject* target, int methodIndex) override;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // A close request of the window system (close box, window manager); by default Close().
    virtual void closeRequested();
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyIcon();
    void holdTimers(bool held);
    void setClientSize(int w, int h);
    void applyWindowFlags();
    void centreOnScreen();
    void prepareForShowing();
    void tellFrameHints();
    void activated();
    void snapToScreenEdges();
    QSize frameExtent() const;

    TFormBorderStyle m_borderStyle = bsSizeable;
    TPosition m_position = poDesigned;
    bool m_systemMenu = true;
    bool m_shownBefore = false;
    bool m_screenSnap = false;
    int m_snapBuffer = 10;
    bool m_active = false;
    bool m_painted = false;
    bool m_onScreen = false;   // painted since the program's latest showing of it
    bool m_frameKnown = false; // the window manager told the frame before the first showing
    TColor m_color = tk::clBtnFace;
    QString m_icon;
    bool m_iconHeld = false;
    bool m_timersHeld = false; // by the window itself, while it is hidden
    bool m_iconApplied = false;
    TModalResult m_modalResult = mrNone;
    QEventLoop* m_modalLoop = nullptr;
    QList<QObject*> m_handlerOwners;
};
