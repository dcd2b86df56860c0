#include "TForm.h"

#include "FormLoader.h"
#include "Guard.h"
#include "TApplication.h"
#include "TButton.h"
#include "TTimer.h"
#include "X11Hints.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QVariant>

TForm::TForm()
{
    setAttribute(Qt::WA_QuitOnClose, false);
    applyWindowFlags();
}

TForm::~TForm() = default;

void TForm::create()
{
    FormLoader::load(this);
    tk::fire(OnCreate, this);
    if (isHidden())
        holdTimers(true);
}

void TForm::setVisible(bool visible)
{
    if (visible)
        holdTimers(false);
    QWidget::setVisible(visible);
    if (!visible)
        holdTimers(true);
}

// The main window's timers always tick on their own: its start-up tick must come after its
// first paint, not in a batch at its showing.
void TForm::holdTimers(bool held)
{
    if (held == m_timersHeld || (held && (!Application || Application->MainForm() == this)))
        return;
    const QList<TTimer*> timers = findChildren<TTimer*>();
    if (!held) {
        // What they owe runs first; a handler of it that hides the window again is undone by
        // the showing that follows.
        TTimer::release(timers);
        m_timersHeld = false;
        return;
    }
    m_timersHeld = true;
    for (TTimer* timer : timers)
        timer->setHeld(true);
}

void TForm::setBorderStyle(TFormBorderStyle style)
{
    m_borderStyle = style;
    applyWindowFlags();
}

void TForm::setSystemMenu(bool on)
{
    m_systemMenu = on;
    applyWindowFlags();
}

void TForm::applyWindowFlags()
{
    Qt::WindowFlags flags = Qt::Window;
    if (m_borderStyle == bsNone) {
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (m_systemMenu)
            flags |= Qt::WindowCloseButtonHint;
        if (m_borderStyle == bsSizeable)
            flags |= Qt::WindowMinMaxButtonsHint;
    }
    if (m_borderStyle == bsDialog)
        flags |= Qt::Dialog;
    const bool wasVisible = isVisible();
    setWindowFlags(flags);
    if (wasVisible)
        show();
}

void TForm::setColor(TColor c)
{
    m_color = c;
    update();
}

// "icon.png" together with the same picture drawn at other sizes beside it ("icon-16.png",
// "icon-256.png"...): the window manager and the task bar each pick the size they show.
static QIcon readIconWithSizes(const QString& resource)
{
    QIcon icon(resource);
    if (resource.isEmpty())
        return icon;
    const QFileInfo file(resource);
    const QDir folder = file.dir();
    const QStringList pattern{file.completeBaseName() + QStringLiteral("-*.") + file.suffix()};
    for (const QString& name : folder.entryList(pattern, QDir::Files, QDir::Name)) {
        const QString path = folder.filePath(name);
        if (!icon.availableSizes().contains(QImageReader(path).size()))
            icon.addFile(path);
    }
    return icon;
}

// Every window carries the same icon: its pictures are read once and shared. The cache goes
// with the application, before the pictures' platform does.
static QIcon iconWithSizes(const QString& resource)
{
    static QPointer<QObject> cache;
    if (!cache)
        cache = new QObject(QCoreApplication::instance());
    const QByteArray key = "icon:" + resource.toUtf8();
    QVariant icon = cache->property(key.constData());
    if (!icon.isValid()) {
        icon = QVariant::fromValue(readIconWithSizes(resource));
        cache->setProperty(key.constData(), icon);
    }
    return icon.value<QIcon>();
}

void TForm::setIcon(const QString& resource)
{
    m_icon = resource;
    m_iconApplied = false;
    if (isVisible())
        applyIcon();
}

void TForm::holdIcon(bool held)
{
    m_iconHeld = held;
    if (!held && isVisible())
        applyIcon();
}

// Before the window is mapped (its show event comes first), so that the window manager finds
// the icon as it takes the window on.
void TForm::showEvent(QShowEvent* event)
{
    applyIcon();
    // A showing of the program's own (not the window system's, as when a minimised window
    // comes back) puts the window in the window manager's hands once more.
    if (!event->spontaneous())
        m_onScreen = false;
    QWidget::showEvent(event);
}

void TForm::applyIcon()
{
    if (m_iconHeld || m_iconApplied || m_icon.isEmpty())
        return;
    m_iconApplied = true;
    setWindowIcon(iconWithSizes(m_icon));
}

void TForm::setClientSize(int w, int h)
{
    // The window grows and shrinks at its right and bottom edges: its top-left stays.
    const QPoint topLeft = pos();
    if (m_borderStyle == bsSizeable || m_borderStyle == bsSizeToolWin) {
        resize(w, h);
    } else {
        setFixedSize(w, h);
    }
    if (pos() != topLeft)
        move(topLeft);
}

QSize TForm::frameExtent() const
{
    if (testAttribute(Qt::WA_WState_Created) && isVisible())
        return frameGeometry().size() - size();
    // Before the window system has framed the window: a small caption bar and thin borders.
    if (m_borderStyle == bsNone)
        return {0, 0};
    return {6, m_borderStyle == bsToolWindow ? 22 : 28};
}

void TForm::centreOnScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    // On X11 the window manager says before mapping how large a frame it will draw, so the
    // frame lands centred at once; elsewhere a guessed frame has to do.
    if (const std::optional<QMargins> frame = X11Hints::frameExtents(this)) {
        const QSize outer = size().grownBy(*frame);
        const QPoint frameTopLeft(area.x() + (area.width() - outer.width()) / 2,
                                  area.y() + (area.height() - outer.height()) / 2);
        setGeometry(QRect(frameTopLeft + QPoint(frame->left(), frame->top()), size()));
        m_frameKnown = true;
        return;
    }
    const QSize outer = size() + frameExtent();
    move(area.x() + (area.width() - outer.width()) / 2,
         area.y() + (area.height() - outer.height()) / 2);
}

void TForm::setTaskbarText(const QString& text)
{
    setWindowIconText(text);
    X11Hints::setIconName(this, text);
}

void TForm::tellFrameHints()
{
    // Tool windows offer only a close box, dialogs without a system menu no caption button at
    // all; a sizeable window and a borderless one keep what Qt asks for them.
    if (m_borderStyle == bsNone || m_borderStyle == bsSizeable || m_borderStyle == bsSingle)
        return;
    unsigned functions = X11Hints::FuncMove;
    unsigned decorations = X11Hints::DecorBorder | X11Hints::DecorTitle;
    if (m_systemMenu)
        functions |= X11Hints::FuncClose;
    if (m_borderStyle == bsSizeToolWin) {
        functions |= X11Hints::FuncResize;
        decorations |= X11Hints::DecorResizeHandle;
    }
    X11Hints::setMotifHints(this, functions, decorations);
}

void TForm::prepareForShowing()
{
    if (!X11Hints::available() || isVisible())
        return;
    winId();
    tellFrameHints();
    // Only the main window has a taskbar button; the others come and go with it.
    if (Application && Application->MainForm() != this)
        X11Hints::setSkipTaskbar(this);
    if (!windowIconText().isEmpty())
        X11Hints::setIconName(this, windowIconText());
}

void TForm::Show()
{
    const bool centre = !m_shownBefore && m_position == poScreenCenter;
    m_shownBefore = true;
    prepareForShowing();
    if (centre)
        centreOnScreen();
    show();
    // Where the frame was not known beforehand but the window system frames the window at
    // once (Qt's offscreen platform), centre on the real frame rather than the guessed one.
    if (centre && !m_frameKnown && frameGeometry().size() != size())
        centreOnScreen();
    raise();
    activateWindow();
}

void TForm::Hide()
{
    hide();
    m_active = false;
}

void TForm::Close()
{
    if (m_modalLoop) {
        setModalResult(mrCancel);
        return;
    }
    TCloseAction action = caHide;
    tk::fire(OnClose, this, action);
    if (action == caNone)
        return;
    if (Application && Application->MainForm() == this)
        Application->Terminate();
    else
        Hide();
}

TModalResult TForm::ShowModal()
{
    m_modalResult = mrNone;
    setWindowModality(Qt::ApplicationModal);
    // A modal window is the active one from its showing on: its activation handler runs
    // before the window is first painted.
    activated();
    Show();
    if (Application->Terminated()) {
        m_modalResult = mrCancel;
    } else {
        QEventLoop loop;
        m_modalLoop = &loop;
        Application->runLoop(loop);
        m_modalLoop = nullptr;
        if (m_modalResult == mrNone)
            m_modalResult = mrCancel;
    }
    Hide();
    setWindowModality(Qt::NonModal);
    return m_modalResult;
}

void TForm::setModalResult(TModalResult result)
{
    m_modalResult = result;
    if (result != mrNone && m_modalLoop)
        m_modalLoop->exit(result);
}

void TForm::activated()
{
    if (m_active)
        return;
    m_active = true;
    tk::fire(OnActivate, this);
}

void TForm::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            activated();
        else
            m_active = false;
    }
    QWidget::changeEvent(event);
}

void TForm::closeEvent(QCloseEvent* event)
{
    // The window system's close box: the window decides itself whether and how it closes.
    event->ignore();
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != this)
        return;
    closeRequested();
}

void TForm::closeRequested()
{
    Close();
}

void TForm::keyPressEvent(QKeyEvent* event)
{
    // Enter presses the window's default button, wherever the focus is.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        for (TButton* button : findChildren<TButton*>()) {
            if (button->Default && button->isVisible() && button->isEnabled()) {
                button->Click();
                return;
            }
        }
    }
    QWidget::keyPressEvent(event);
}

void TForm::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // Only a window on screen snaps. While the window manager takes a window on, the window
    // system may tell of a place the window merely passes through: on X11 Qt reads the
    // position back when the window has been put into a frame that is not placed yet (openbox
    // has it at the screen's top-left corner then). Qt 6.4 and 6.8 keep that to themselves, as
    // it equals the position they last reported; Qt 6.11 (seen in 6.11.2) passes it on as a
    // move, since it now also differs from the position the window asked for. A snap on it
    // would send the window to that corner for good.
    if (m_screenSnap && isVisible() && m_onScreen)
        snapToScreenEdges();
}

void TForm::snapToScreenEdges()
{
    // Within SnapBuffer pixels of an edge of the work area, the window sits on that edge.
    const QScreen* current = screen();
    if (!current)
        return;
    const QRect area = current->availableGeometry();
    const QRect frame = frameGeometry();
    QPoint target = frame.topLeft();
    if (std::abs(frame.left() - area.left()) <= m_snapBuffer)
        target.setX(area.left());
    else if (std::abs(frame.right() - area.right()) <= m_snapBuffer)
        target.setX(area.right() - frame.width() + 1);
    if (std::abs(frame.top() - area.top()) <= m_snapBuffer)
        target.setY(area.top());
    else if (std::abs(frame.bottom() - area.bottom()) <= m_snapBuffer)
        target.setY(area.bottom() - frame.height() + 1);
    if (target != frame.topLeft())
        move(target);
}

void TForm::paintEvent(QPaintEvent*)
{
    m_painted = true;
    m_onScreen = true;
    QPainter(this).fillRect(rect(), tk::toQColor(m_color));
}

bool TForm::bindEvent(const QString& event, QObject* target, int methodIndex)
{
    if (event == QLatin1String("OnCreate"))
        OnCreate = tk::methodHandler<TObject*>(target, methodIndex);
    else if (event == QLatin1String("OnActivate"))
        OnActivate = tk::methodHandler<TObject*>(target, methodIndex);
    else if (event == QLatin1String("OnClose"))
        OnClose = tk::methodHandler<TObject*, TCloseAction&>(target, methodIndex);
    else
        return false;
    return true;
}
