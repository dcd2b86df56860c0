// The one media device behind the player bar: opens one file at a time and plays, stops and
// seeks it. Every command leaves a result (code and text) for the bar to report; positions
// and lengths are milliseconds. Everything here runs on the UI thread and speaks to GStreamer
// only through the session of the open file (DeviceSession), never directly. Nothing here
// waits on the file or on a pipeline but through a BoundedStep: the open within its one bound,
// every other command within its own (MciOptions). Two things are asked without a step, as
// neither waits on a streaming thread: the readings of the position and the length (a query
// that the sinks answer from their clocks), and whether GStreamer's set-up has finished, which
// the open waits for within what is left of its bound.
#pragma once

#include "media/base/MciOptions.h"
#include "media/base/MciResults.h"
#include "media/base/MediaTags.h"
#include "media/bytes/MediaPlan.h"
#include "media/device/PlaybackTimes.h"

#include <QDeadlineTimer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class DeviceSession;
class VideoWindow;
struct LaunchedSession;
struct SessionEvent;

class MciDevice {
public:
    enum class Mode { Stopped, Playing, Paused };

    // Starts GStreamer's set-up on a worker, beside the making of the windows; the first open
    // waits for it within its bound.
    static void setUpEarly();
    // True once the set-up has finished; waits for it until the deadline.
    static bool setUp(QDeadlineTimer deadline);

    explicit MciDevice(MciOptions options = {});
    ~MciDevice();
    MciDevice(const MciDevice&) = delete;
    MciDevice& operator=(const MciDevice&) = delete;

    // Taken by the next open; a fault in them is reported by the next command.
    void setOptions(MciOptions options) { m_options = std::move(options); }
    const MciOptions& options() const { return m_options; }

    bool isOpen() const { return m_session != nullptr; }
    int id() const { return m_id; }
    // The mode as last set by a command or by the end of playback: mode() without the
    // command, which leaves the last result as it was.
    Mode peekMode() const { return m_mode; }
    int resultCode() const { return m_code; }
    QString resultText() const;

    // Commands; each one replaces the result.
    bool open(const QString& path);
    void close();
    void play(bool wait, bool autoRewind);
    void pause(bool wait);
    void stop();
    void stepBack();
    Mode mode();
    int position();
    int length();
    // Where playback stands, for watchers from outside the program (the media-key service):
    // unlike the commands, these send nothing and leave the last result as it was.
    int peekPosition();
    int peekLength() const;
    // Seeks to the start and waits; the result stays as it was.
    void rewind();
    // Moves playback to ms (within the length, where it is known) and waits; the mode stays.
    void seek(qint64 ms);
    // Whether the open file can be moved to another position; false with nothing open.
    bool seekable() const { return isOpen() && m_seekable; }
    // Whether the open file has video; false with nothing open.
    bool hasVideo() const { return isOpen() && m_hasVideo; }
    // What the open file's tags said so far; empty with nothing open.
    const MediaTags& tags() const;
    // The output volume of the open file, 0.0 to 1.0; not a command: the result stays.
    void setVolume(double volume);

    // Called on the UI thread when playback has reached the end or failed on its way.
    std::function<void()> onEnded;
    // Called on the UI thread when GStreamer learns a new duration of the open file.
    std::function<void()> onLengthChanged;
    // Called on the UI thread when tags that arrive during playback add to what the file said.
    std::function<void()> onTagsChanged;

private:
    bool scripted();
    void setResult(Failure failure, const QString& detail = {});
    void endSession();
    bool start(const QString& path, QDeadlineTimer deadline);
    void adopt(LaunchedSession&& launched, const QString& path);
    bool recover();
    bool command(std::function<bool(DeviceSession&)> call, int boundMs);
    bool pauseWithin(int boundMs);
    std::optional<qint64> durationReading() const;
    qint64 currentLength() const;
    qint64 currentPosition();
    bool atItsEnd();
    bool seekStart(int boundMs = MciOptions::kCommandBoundMs);
    void movedTo(qint64 ms);

    void onSessionEvent(const SessionEvent& event);
    void onEndOfStream();
    void stopAtFailure(Failure failure);
    void onDurationChanged();

    MciOptions m_options;
    // The window goes after the session, whose sink may still draw into it.
    std::unique_ptr<VideoWindow> m_window;
    std::shared_ptr<DeviceSession> m_session;
    int m_id = 0;
    int m_code = 0;
    QString m_text;
    Mode m_mode = Mode::Stopped;
    // Playback stopped at an error: its result stands until the next command, and the next
    // play starts a new pipeline where this one stopped.
    bool m_failed = false;
    // The pipeline stopped answering (a bounded step was walked away from): nothing more is
    // asked of it; it goes to its teardown with the next play, open or close.
    bool m_wedged = false;
    // A read of the file failed: the end of the stream that follows stops as a failed read,
    // where the sound that was read before the failure ran out, and is no end of the file.
    bool m_readFailed = false;
    bool m_hasVideo = false;
    bool m_seekable = false;
    QString m_path;
    MediaPlan m_plan; // how the open file plays, from its one probe
    PlaybackTimes m_times;
};
