/*
 * Draws the button bar, takes its input and turns a chosen button into a command for the MciDevice
 * it owns. Mouse, Space key and Press() meet in Click(), which runs OnClick and then the default
 * command. The commands other than Open() and Close() first require an open device; then they take
 * the one-shot Wait, act, and end in announce(), which emits what changed. m_input knows buttons
 * by their place in the bar, and valueAt() turns a place into a button value.
 */
#include "media/TMediaPlayer.h"

#include "media/EMCIDeviceError.h"
#include "media/PlayerBarAccessible.h"
#include "media/bar/PlayerBarGeometry.h"
#include "media/bar/PlayerBarInput.h"
#include "media/bar/PlayerBarPainter.h"
#include "media/device/MciDevice.h"
#include "toolkit/FormLoader.h"
#include "toolkit/Guard.h"
#include "toolkit/InputRule.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kDefaultWidth = 141;
constexpr int kDefaultHeight = 20;

// The sets that AutoEnable chooses: what makes sense for a device in each state.
constexpr ButtonSet kAutoClosed{btEject};
// Play and Record here give way to Pause and Stop in the playing set. autoEnable() uses this set
// for a paused device too, so Play is on offer there.
constexpr ButtonSet kAutoStopped{btPlay, btNext, btPrev, btStep, btBack, btRecord, btEject};
constexpr ButtonSet kAutoPlaying{btPause, btStop, btNext, btPrev, btStep, btBack, btEject};

// Layouts create the player by its class name, like the toolkit's own components; screen
// readers see its buttons through their own accessible interfaces. Registered here alone.
const bool g_registered = [] {
    // Runs during static initialisation; the bool only gives the lambda a place to be called from.
    FormLoader::registerClass<TMediaPlayer>(QStringLiteral("TMediaPlayer"));
    QAccessible::installFactory(PlayerBarAccessible::factory);
    return true;
}();

} // namespace

TMediaPlayer::TMediaPlayer(QWidget* parent)
    : TControl(parent), m_device(std::make_unique<MciDevice>()),
      m_input(std::make_unique<playerbar::Input>())
{
    resize(kDefaultWidth, kDefaultHeight);
    setTabStop(true); // the bar takes the keyboard focus: Space and the arrow keys
    setFocusPolicy(Qt::StrongFocus);
    // The end of a file comes without a command, so the buttons and signals are brought up to date
    // here as a command would do it. The callbacks hold `this`, which is sound because the player
    // owns the device.
    m_device->onEnded = [this] {
        autoEnable();
        announce();
        update();
    };
    m_device->onLengthChanged = [this] { announce(); };
    m_device->onTagsChanged = [this] { Q_EMIT tagsChanged(); };
}

TMediaPlayer::~TMediaPlayer()
{
    // Closed while the player's members still exist, since the device's callbacks use them.
    m_device->close();
}

void TMediaPlayer::setUpDeviceEarly()
{
    MciDevice::setUpEarly();
}

bool TMediaPlayer::deviceSetUp(QDeadlineTimer deadline)
{
    return MciDevice::setUp(deadline);
}

void TMediaPlayer::setVisibleButtons(int set)
{
    m_visibleButtons = ButtonSet::fromInt(set);
    // A move by 0 takes no step but gives the input the new count, as the focus is an index among
    // the visible buttons.
    m_input->moveFocus(0, visibleCount());
    update();
}

void TMediaPlayer::setColoredButtons(int set)
{
    m_coloredButtons = ButtonSet::fromInt(set);
    update();
}

void TMediaPlayer::setEnabledButtons(ButtonSet set)
{
    // Without this test every command under AutoEnable would repaint and emit the signal even when
    // the set stayed the same.
    if (m_enabledButtons == set)
        return;
    m_enabledButtons = set;
    update();
    Q_EMIT enabledButtonsChanged(m_enabledButtons.toInt());
}

void TMediaPlayer::setDeviceOptions(const MciOptions& options)
{
    m_device->setOptions(options);
}

const MciOptions& TMediaPlayer::deviceOptions() const
{
    return m_device->options();
}

void TMediaPlayer::Open()
{
    takeWait(); // an open always waits, within its bound
    const bool opened = m_device->open(FileName);
    // The volume is kept by the player and may have been set before any file was open, so each
    // newly opened file is given it.
    if (opened)
        m_device->setVolume(m_volume);
    // Buttons and signals are settled before the throw, so a caller that catches the error finds
    // the bar already showing the outcome.
    autoEnable();
    announce();
    if (!opened)
        throw EMCIDeviceError(ErrorMessage());
}

void TMediaPlayer::Close()
{
    // Wait is cleared though closing has no use for it; left set, it would pass to the next
    // command. No device is required, so closing twice does not throw.
    takeWait();
    m_device->close();
    autoEnable();
    announce();
}

void TMediaPlayer::Play()
{
    // Checked before takeWait(): when this throws, Wait keeps its value for the next command.
    requireDevice();
    m_device->play(takeWait(), AutoRewind);
    autoEnable();
    announce();
}

void TMediaPlayer::Pause()
{
    requireDevice();
    m_device->pause(takeWait());
    autoEnable();
    announce();
}

void TMediaPlayer::Stop()
{
    requireDevice();
    takeWait(); // a stop always waits
    m_device->stop();
    autoEnable();
    announce();
}

void TMediaPlayer::Rewind()
{
    requireDevice();
    takeWait();
    m_device->rewind();
    announce();
    Q_EMIT positionMoved();
}

void TMediaPlayer::seek(int position)
{
    requireDevice();
    takeWait(); // a seek always waits, within the bound
    m_device->seek(position);
    announce();
    Q_EMIT positionMoved();
}

void TMediaPlayer::Back()
{
    requireDevice();
    takeWait();
    m_device->stepBack();
    announce();
    Q_EMIT positionMoved();
}

// With no device open there is nobody to ask: the answer is "not ready" and nothing is sent,
// so the text of a failed open survives the progress timer's polling.
namespace {
TMPModes modeOf(MciDevice::Mode mode)
{
    // With no default label the compiler can warn when a mode is added. Stopped leaves the switch
    // and meets the return below.
    switch (mode) {
    case MciDevice::Mode::Playing: return mpPlaying;
    case MciDevice::Mode::Paused: return mpPaused;
    case MciDevice::Mode::Stopped: break;
    }
    return mpStopped;
}
} // namespace

TMPModes TMediaPlayer::Mode()
{
    return m_device->isOpen() ? modeOf(m_device->mode()) : mpNotReady;
}

TMPModes TMediaPlayer::PeekMode() const
{
    return m_device->isOpen() ? modeOf(m_device->peekMode()) : mpNotReady;
}

int TMediaPlayer::PeekPosition()
{
    return m_device->peekPosition();
}

int TMediaPlayer::PeekLength() const
{
    return m_device->peekLength();
}

bool TMediaPlayer::Seekable() const
{
    return m_device->seekable();
}

bool TMediaPlayer::HasVideo() const
{
    return m_device->hasVideo();
}

const MediaTags& TMediaPlayer::Tags() const
{
    return m_device->tags();
}

int TMediaPlayer::Position()
{
    // Gives 0 with no device open, whereas Length() throws.
    return m_device->isOpen() ? m_device->position() : 0;
}

int TMediaPlayer::Length()
{
    requireDevice();
    return m_device->length();
}

int TMediaPlayer::Error() const
{
    return m_device->resultCode();
}

QString TMediaPlayer::ErrorMessage() const
{
    return m_device->resultText();
}

int TMediaPlayer::DeviceID() const
{
    return m_device->id();
}

void TMediaPlayer::setVolume(double volume)
{
    const double clamped = volume > 0.0 ? std::min(volume, 1.0) : 0.0; // NaN too goes to 0
    // The device is told even when the value is the same; only the signal is held back. With
    // m_volume at 1.0, a call with 1.7 is clamped to 1.0 and emits nothing.
    m_device->setVolume(clamped);
    if (clamped == m_volume)
        return;
    m_volume = clamped;
    Q_EMIT volumeChanged(m_volume);
}

bool TMediaPlayer::bindEvent(const QString& event, QObject* target, int methodIndex)
{
    if (event != QLatin1String("OnClick"))
        return TControl::bindEvent(event, target, methodIndex);
    // Binding again replaces the earlier handler. Other event names go to the base class, whose
    // answer is passed on.
    OnClick = tk::methodHandler<TObject*, TMPBtnType, bool&>(target, methodIndex);
    return true;
}

void TMediaPlayer::Click(TMPBtnType button)
{
    // Click() itself does not test whether the button is enabled or visible; its callers do that
    // before they get here.
    m_input->cancelPress();
    repaint(); // raised again before the handler runs, which may hold the thread for long
    // One guard around both: an exception from the handler also skips the default action.
    tk::guarded([&] {
        // The handler receives this by reference and can set it to false to keep the default
        // command from running. Without a handler the default runs.
        bool doDefault = true;
        if (OnClick)
            OnClick(this, button, doDefault);
        if (doDefault)
            runDefault(button);
    });
}

bool TMediaPlayer::Press(TMPBtnType button)
{
    // The value must be visible as well as enabled, because a caller can name a button that the
    // bar does not show. True means that the click was carried out, not that its command
    // succeeded.
    const bool visible = playerbar::visibleButtons(m_visibleButtons).contains(int(button));
    if (!visible || !isEnabledButton(button) || !tk::takesInputNow(this))
        return false;
    Click(button);
    return true;
}

TMPBtnType TMediaPlayer::FocusedButton() const
{
    // With no visible button valueAt() falls back to btPlay, so this alone does not tell that a
    // button has the focus.
    return static_cast<TMPBtnType>(valueAt(m_input->focus()));
}

void TMediaPlayer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), tk::toQColor(tk::clBtnFace));
    for (int i = 0; i < visibleCount(); ++i) {
        const int value = valueAt(i);
        const bool down = m_input->isDown(i);
        // Disabled is tested first, so a coloured button loses its colour while it is disabled.
        const auto look = !isEnabledButton(value)       ? playerbar::GlyphLook::Disabled
                          : m_coloredButtons.has(value) ? playerbar::GlyphLook::Coloured
                                                        : playerbar::GlyphLook::Plain;
        playerbar::paintButtonFace(painter, rectAt(i), down);
        playerbar::paintGlyph(painter, rectAt(i), value, look, down);
        if (hasFocus() && i == m_input->focus())
            playerbar::paintFocus(painter, rectAt(i));
    }
}

void TMediaPlayer::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        press(event->position().toPoint());
}

// The second press of a double click arrives as a double-click event: it counts as a press.
void TMediaPlayer::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        press(event->position().toPoint());
}

void TMediaPlayer::mouseMoveEvent(QMouseEvent* event)
{
    const int held = m_input->held();
    // Only the rectangle of the held button counts: sliding onto a neighbour is leaving the
    // button, not pressing another.
    if (held >= 0 && m_input->move(rectAt(held).contains(event->position().toPoint())))
        update();
}

void TMediaPlayer::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_input->held() < 0)
        return;
    // Looked up from the held index before release() is called. The enabled state is asked again
    // here, as it may have changed since the press.
    const int value = valueAt(m_input->held());
    if (m_input->release(isEnabledButton(value)) >= 0)
        Click(static_cast<TMPBtnType>(value));
    else
        update();
}

void TMediaPlayer::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        m_input->moveFocus(event->key() == Qt::Key_Left ? -1 : 1, visibleCount());
        update();
        break;
    case Qt::Key_Space:
        // The count is tested first because valueAt() answers btPlay for an empty bar, and Space
        // would then start playing.
        if (visibleCount() > 0 && isEnabledButton(valueAt(m_input->focus())))
            Click(FocusedButton());
        break;
    default: TControl::keyPressEvent(event);
    }
}

void TMediaPlayer::focusInEvent(QFocusEvent* event)
{
    TControl::focusInEvent(event);
    update();
}

void TMediaPlayer::focusOutEvent(QFocusEvent* event)
{
    TControl::focusOutEvent(event);
    update();
}

int TMediaPlayer::visibleCount() const
{
    return int(playerbar::visibleButtons(m_visibleButtons).size());
}

int TMediaPlayer::valueAt(int index) const
{
    const QList<int> buttons = playerbar::visibleButtons(m_visibleButtons);
    // An index outside the visible buttons gives btPlay, so callers for whom that matters must
    // test the index themselves.
    return index >= 0 && index < buttons.size() ? buttons[index] : btPlay;
}

QRect TMediaPlayer::rectAt(int index) const
{
    return playerbar::buttonRect(index, visibleCount(), size());
}

void TMediaPlayer::press(const QPoint& pos)
{
    const int index = playerbar::buttonAt(pos.x(), visibleCount(), width());
    // The index is tested before valueAt(), which would turn a miss such as -1 into btPlay and
    // report that button's state.
    if (m_input->press(index, index >= 0 && isEnabledButton(valueAt(index))))
        update();
}

void TMediaPlayer::runDefault(TMPBtnType button)
{
    // Record never records and eject opens no door: this player has neither.
    switch (button) {
    // These commands throw when no device is open; Click() calls this inside its guard. Next, Prev
    // and Step have no default either, so a click on them acts only through OnClick.
    case btPlay: Play(); break;
    case btPause: Pause(); break;
    case btStop: Stop(); break;
    case btBack: Back(); break;
    default: break;
    }
}

void TMediaPlayer::requireDevice() const
{
    if (!m_device->isOpen())
        throw EMCIDeviceError(QStringLiteral("No MCI device open"));
}

bool TMediaPlayer::takeWait()
{
    // Wait holds for one command: it is read and cleared together, so a command that ignores the
    // value must still call this.
    const bool wait = Wait;
    Wait = false;
    return wait;
}

void TMediaPlayer::autoEnable()
{
    // With AutoEnable off the enabled set stays as the program chose it. With it on, a set chosen
    // by hand lasts until the next call here.
    if (!AutoEnable)
        return;
    if (!m_device->isOpen())
        setEnabledButtons(kAutoClosed);
    else
        setEnabledButtons(m_device->peekMode() == MciDevice::Mode::Playing ? kAutoPlaying
                                                                           : kAutoStopped);
}

// Says what changed since the last time it spoke; a command that changed nothing says nothing.
void TMediaPlayer::announce()
{
    const TMPModes mode = PeekMode();
    const int file = DeviceID();
    const int length = PeekLength();
    // Each value is stored before its signal goes out, so a slot that leads back into announce()
    // does not set off the same signal again. The file comes first, so listeners hear of a new
    // file before its length and mode.
    if (file != m_saidFile) {
        m_saidFile = file;
        Q_EMIT fileChanged(file);
        Q_EMIT tagsChanged(); // the new file's, gathered while it opened
    }
    if (length != m_saidLength) {
        m_saidLength = length;
        Q_EMIT lengthChanged(length);
    }
    if (mode != m_saidMode) {
        m_saidMode = mode;
        Q_EMIT modeChanged(mode);
    }
}
