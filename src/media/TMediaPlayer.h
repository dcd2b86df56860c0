// The media player component: a bar of player buttons drawn by us, and the one media device
// behind it. Device operations follow the media control interface the program was written
// for: each command leaves a result code and its text, operations that need a device raise
// EMCIDeviceError "No MCI device open" when none is open, and Wait applies to one command.
#pragma once

#include "media/base/ButtonSet.h"
#include "media/base/MciOptions.h"
#include "media/base/MediaTags.h"
#include "toolkit/TControl.h"
#include "toolkit/Types.h"

#include <QDeadlineTimer>
#include <QString>

#include <functional>
#include <memory>

enum TMPModes { mpNotReady, mpStopped, mpPlaying, mpRecording, mpSeeking, mpPaused, mpOpen };

using TMPBtnClickEvent = std::function<void(TObject* Sender, TMPBtnType Button, bool& DoDefault)>;

class MciDevice;
namespace playerbar {
class Input;
}

class TMediaPlayer : public TControl {
    Q_OBJECT
    Q_PROPERTY(int VisibleButtons READ VisibleButtons WRITE setVisibleButtons)
    Q_PROPERTY(int ColoredButtons READ ColoredButtons WRITE setColoredButtons)
    Q_PROPERTY(int EnabledButtons READ EnabledButtons WRITE setEnabledButtons)
    Q_PROPERTY(bool AutoEnable MEMBER AutoEnable)
    Q_PROPERTY(bool AutoRewind MEMBER AutoRewind)
    Q_PROPERTY(bool AutoOpen MEMBER AutoOpen)
    Q_PROPERTY(bool Shareable MEMBER Shareable)
    Q_PROPERTY(QString FileName MEMBER FileName)
    Q_PROPERTY(bool Wait MEMBER Wait)

public:
    // The device's media framework is set up once per process, on a worker: the program's
    // entry starts it beside the making of the windows, and the first open waits for it
    // within its own bound. True once it has finished; waits for it until the deadline.
    static void setUpDeviceEarly();
    static bool deviceSetUp(QDeadlineTimer deadline);

    explicit TMediaPlayer(QWidget* parent = nullptr);
    ~TMediaPlayer() override;

    // The three sets as the layout's properties write them (ints, ButtonSet::toInt) and as
    // code names them.
    int VisibleButtons() const { return m_visibleButtons.toInt(); }
    void setVisibleButtons(int set);
    ButtonSet visibleSet() const { return m_visibleButtons; }
    int ColoredButtons() const { return m_coloredButtons.toInt(); }
    void setColoredButtons(int set);
    int EnabledButtons() const { return m_enabledButtons.toInt(); }
    void setEnabledButtons(int set) { setEnabledButtons(ButtonSet::fromInt(set)); }
    ButtonSet enabledSet() const { return m_enabledButtons; }
    void setEnabledButtons(ButtonSet set);

    // Device operations.
    void Open();
    void Close();
    void Play();
    void Pause();
    void Stop();
    void Rewind();
    void Back(); // one frame back; a sound device does not support it
    TMPModes Mode();
    int Position();
    // Moves playback to position (0 to the length) and waits; playing or not, the device
    // stays as it was.
    void seek(int position);
    int Length();
    int Error() const;
    QString ErrorMessage() const;
    int DeviceID() const;
    // The mode, position and length as they stand, for watchers from outside the program:
    // no command goes to the device, so the result that the error window reads stays as it
    // was. Without an open device: not ready, 0 and 0.
    TMPModes PeekMode() const;
    int PeekPosition();
    int PeekLength() const;
    // Whether the open file can be moved to another position; no command either.
    bool Seekable() const;
    // Whether the open file has video; no command either.
    bool HasVideo() const;
    // What the open file's tags say (title, artists, album, picture); empty with nothing
    // open. The program's own windows show the file's name, never these.
    const MediaTags& Tags() const;
    // The output volume, 0.0 to 1.0 (clamped); it stays for every file opened later. Not a
    // command of the device: the result code stays as it was.
    double Volume() const { return m_volume; }
    void setVolume(double volume);

    // What the device plays into, its time bound, and a failure for its next command; the
    // program leaves them as they are made. Taken by the next open.
    void setDeviceOptions(const MciOptions& options);
    const MciOptions& deviceOptions() const;

    // Layouts bind "OnClick" to a handler (TObject*, TMPBtnType, bool& DoDefault).
    bool bindEvent(const QString& event, QObject* target, int methodIndex) override;

    // A click on a button: OnClick first, then the default action unless it was declined.
    void Click(TMPBtnType button);
    // A press from outside the mouse and the keyboard (a screen reader, the desktop's media
    // keys): clicks the button only where a mouse click would reach it now, that is while it
    // is visible, enabled and not behind a modal window. True when it was clicked.
    bool Press(TMPBtnType button);
    // The visible button that the keyboard acts on, by value.
    TMPBtnType FocusedButton() const;

    bool AutoEnable = true;
    bool AutoRewind = true;
    bool AutoOpen = false; // the program opens every file itself
    bool Shareable = false;
    QString FileName;
    bool Wait = false; // the next command waits for completion; reset by that command
    TMPBtnClickEvent OnClick;

Q_SIGNALS:
    // Each fires only when its value really changed, whatever changed it: a command, a click,
    // the end of a file or a failure on its way, the device learning the length.
    void modeChanged(TMPModes mode);
    void enabledButtonsChanged(int set);
    // Another file is open (id is new for every open), or none (id 0).
    void fileChanged(int deviceId);
    void lengthChanged(int length);
    // A command moved the position of the open file elsewhere than playing takes it: a seek,
    // a rewind, a step back. Playing, stopping and opening tell through the mode and the file.
    void positionMoved();
    void volumeChanged(double volume);
    // The open file's tags: with every other file, and when tags arrive during playback.
    void tagsChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool isEnabledButton(int value) const { return m_enabledButtons.has(value); }
    int visibleCount() const;
    int valueAt(int index) const;
    QRect rectAt(int index) const;
    void press(const QPoint& pos);
    void runDefault(TMPBtnType button);
    void requireDevice() const;
    bool takeWait();
    void autoEnable();
    void announce();

    std::unique_ptr<MciDevice> m_device;
    ButtonSet m_visibleButtons{btPlay, btStop, btBack, btRecord, btEject}; // 453
    ButtonSet m_coloredButtons = ButtonSet::all().without(btRecord);       // 383
    ButtonSet m_enabledButtons = ButtonSet::all();
    std::unique_ptr<playerbar::Input> m_input;
    double m_volume = 1.0;
    // What the signals last said.
    TMPModes m_saidMode = mpNotReady;
    int m_saidFile = 0;
    int m_saidLength = 0;
};
