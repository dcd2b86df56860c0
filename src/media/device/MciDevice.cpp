#include "media/device/MciDevice.h"

#include "media/base/BoundedStep.h"
#include "media/bytes/MediaProbe.h"
#include "media/gst/DeviceSession.h"
#include "media/gst/GstProbeFacts.h"
#include "media/gst/GstSetup.h"
#include "media/gst/PipelineBuilder.h"
#include "media/gst/PlatformSinks.h"
#include "media/gst/SessionEnd.h"
#include "media/gst/SessionLaunch.h"
#include "media/gst/VideoWindow.h"

#include <QFileInfo>

#include <algorithm>

namespace {

constexpr qint64 kFrameStepMs = 40;
constexpr int kCommandBoundMs = MciOptions::kCommandBoundMs;
int g_lastId = 0;
const MediaTags kNoTags;

// A wait inside a bounded step ends a little before the step's own deadline, so that a
// pipeline that answers but does not get there in time is told apart from one that hangs.
int innerWaitMs(int boundMs)
{
    return std::max(1, boundMs * 4 / 5);
}

} // namespace

void MciDevice::setUpEarly()
{
    GstSetup::startEarly();
    // The first open finds its decoder started, set up and sandboxed.
    PipelineBuilder::prepareDecoder();
}

bool MciDevice::setUp(QDeadlineTimer deadline)
{
    return GstSetup::ready(deadline);
}

MciDevice::MciDevice(MciOptions options) : m_options(std::move(options)) {}

MciDevice::~MciDevice()
{
    endSession();
}

QString MciDevice::resultText() const
{
    return m_text.isEmpty() ? MciResults::text(m_code) : m_text;
}

const MediaTags& MciDevice::tags() const
{
    return m_session ? m_session->tags() : kNoTags;
}

// One budget for the whole open, from the command on. The probe (and a song's rewriting)
// reads the file on a worker: a file on a share that stopped answering times out like a
// pipeline that never prerolls.
bool MciDevice::open(const QString& path)
{
    const QDeadlineTimer deadline(m_options.openBoundMs);
    endSession();
    m_plan = {};
    if (scripted())
        return false;
    // GStreamer is set up beside the windows at start-up; the probe already asks it about codecs.
    if (!setUp(deadline)) {
        setResult(Failure::TimedOut);
        return false;
    }
    std::optional<MediaProbe::Result> probed = BoundedStep::run<MediaProbe::Result>(
        [path, facts = GstProbeFacts::current()] { return MediaProbe::probe(path, facts); },
        deadline);
    if (!probed) {
        setResult(Failure::TimedOut);
        return false;
    }
    if (probed->failure != Failure::None) {
        setResult(probed->failure, probed->codec);
        return false;
    }
    m_plan = std::move(probed->plan);
    return start(path, deadline);
}

void MciDevice::close()
{
    if (!isOpen())
        return;
    endSession();
    m_plan = {}; // lets go of the file
    setResult(Failure::None);
}

void MciDevice::play(bool wait, bool autoRewind)
{
    if (scripted())
        return;
    if (m_failed && !recover())
        return;
    if (autoRewind && atItsEnd())
        seekStart();
    const int boundMs = wait ? m_options.openBoundMs : kCommandBoundMs;
    const int waitMs = wait ? innerWaitMs(boundMs) : 0;
    if (!command([waitMs](DeviceSession& s) { return s.play(waitMs); }, boundMs)) {
        setResult(Failure::DeviceFailed);
        return;
    }
    m_mode = Mode::Playing;
    m_times.playing();
    if (m_hasVideo && m_window)
        m_window->show();
    setResult(Failure::None);
}

void MciDevice::pause(bool wait)
{
    if (scripted())
        return;
    const int boundMs = wait ? m_options.openBoundMs : kCommandBoundMs;
    const int waitMs = wait ? innerWaitMs(boundMs) : 0;
    const bool done = command([waitMs](DeviceSession& s) { return s.pause(waitMs); }, boundMs);
    if (m_mode == Mode::Playing)
        m_mode = Mode::Paused;
    setResult(done ? Failure::None : Failure::DeviceFailed);
}

void MciDevice::stop()
{
    if (scripted())
        return;
    const bool done = pauseWithin(kCommandBoundMs);
    m_mode = Mode::Stopped;
    setResult(done ? Failure::None : Failure::DeviceFailed);
}

void MciDevice::stepBack()
{
    if (scripted())
        return;
    if (!m_hasVideo) {
        setResult(Failure::Unsupported);
        return;
    }
    const qint64 target = std::max<qint64>(0, currentPosition() - kFrameStepMs);
    const int waitMs = innerWaitMs(m_options.openBoundMs) / 2;
    const bool done = command(
        [target, waitMs](DeviceSession& s) {
            s.pause(waitMs);
            return s.seek(target, waitMs);
        },
        m_options.openBoundMs);
    m_mode = Mode::Paused;
    movedTo(target);
    setResult(done ? Failure::None : Failure::DeviceFailed);
}

MciDevice::Mode MciDevice::mode()
{
    if (!scripted())
        setResult(Failure::None);
    return m_mode;
}

int MciDevice::peekPosition()
{
    return isOpen() ? int(currentPosition()) : 0;
}

int MciDevice::peekLength() const
{
    return isOpen() ? int(currentLength()) : 0;
}

int MciDevice::position()
{
    if (scripted())
        return 0;
    setResult(Failure::None);
    return int(currentPosition());
}

int MciDevice::length()
{
    if (scripted())
        return 0;
    setResult(Failure::None);
    return int(currentLength());
}

void MciDevice::rewind()
{
    if (m_mode == Mode::Playing)
        pauseWithin(kCommandBoundMs / 2);
    seekStart(kCommandBoundMs / 2);
    m_mode = Mode::Stopped;
}

void MciDevice::seek(qint64 ms)
{
    if (scripted())
        return;
    const qint64 length = currentLength();
    const qint64 target = std::max<qint64>(0, length > 0 ? std::min(ms, length) : ms);
    movedTo(target);
    // A pipeline that failed is built anew at the next play, from here.
    const int waitMs = innerWaitMs(kCommandBoundMs);
    const bool done = m_failed ||
                      command([target, waitMs](DeviceSession& s) { return s.seek(target, waitMs); },
                              kCommandBoundMs);
    setResult(done ? Failure::None : Failure::DeviceFailed);
}

bool MciDevice::scripted()
{
    if (!m_options.nextFault)
        return false;
    m_code = m_options.nextFault->code;
    m_text = m_options.nextFault->text;
    m_options.nextFault.reset();
    return true;
}

void MciDevice::setResult(Failure failure, const QString& detail)
{
    const MciResult result = MciResults::of(failure, detail);
    m_code = static_cast<int>(result.code);
    m_text = result.text;
}

void MciDevice::endSession()
{
    const int endMs = m_wedged ? 0 : kCommandBoundMs;
    SessionEnd::endSession(std::move(m_session), std::move(m_window), endMs);
    m_id = 0;
    m_mode = Mode::Stopped;
    m_hasVideo = m_failed = m_wedged = m_seekable = m_readFailed = false;
    m_times = {};
}

bool MciDevice::start(const QString& path, QDeadlineTimer deadline)
{
    LaunchedSession launched = SessionLaunch::run(path, m_plan, m_options, m_plan.likelyVideo,
                                                  deadline);
    if (launched.outcome.failure != Failure::None) {
        m_plan = {};
        setResult(launched.outcome.failure, launched.outcome.detail);
        return false;
    }
    adopt(std::move(launched), path);
    setResult(Failure::None);
    return true;
}

void MciDevice::adopt(LaunchedSession&& launched, const QString& path)
{
    const auto bytes = qint64(m_plan.fileSize); // the probe's size: no look at the file here
    std::shared_ptr<DeviceSession>& session = launched.session;
    m_hasVideo = session->streamCount("n-video") > 0;
    if (m_hasVideo) {
        // Off X the pictures go nowhere, but the movie still has its window, as on X; on
        // Wayland the sink shows them in a window of its own.
        const bool sinkWindow = m_options.videoSink.isEmpty() && PlatformSinks::showsOwnWindow();
        if (!launched.window && !session->ownChain() && !sinkWindow)
            launched.window = std::make_unique<VideoWindow>(QFileInfo(path).fileName());
        if (launched.window)
            launched.window->fitVideo(session->videoSize());
        m_window = std::move(launched.window);
    }
    SessionEnd::endSession({}, std::move(launched.window), 0);
    m_session = std::move(session);
    m_session->positionFromAudioSink(!m_hasVideo);
    m_path = path;
    // A movie's length is its longest stream's: GStreamer's.
    const bool probed = m_plan.length == MediaPlan::Length::Probe && !m_hasVideo;
    const qint64 bitrate = launched.outcome.bitrate;
    m_times = PlaybackTimes(probed ? m_plan.lengthMs : -1,
                            bitrate > 0 ? bytes * 8 * 1000 / bitrate : 0);
    m_times.noteLength(durationReading());
    m_seekable = m_session->seekable();
    m_readFailed = launched.outcome.readFailed;
    m_id = ++g_lastId;
    m_session->readBus([this](const SessionEvent& event) { onSessionEvent(event); });
}

// Playback stopped at an error (a sound server that went away, a file cut short): a new
// pipeline on the same file, with a new sound output, from where the old one stopped.
bool MciDevice::recover()
{
    const QDeadlineTimer deadline(m_options.openBoundMs);
    // The failed pipeline lets go of its sound output first: the sound server's client
    // library shares one connection among the sinks of a process, and a dead one would be
    // handed to the new sink. One that does not answer is left to its teardown.
    command([](DeviceSession& s) { return s.toNull(); }, kCommandBoundMs);
    LaunchedSession launched = SessionLaunch::run(m_path, m_plan, m_options, m_hasVideo, deadline);
    if (launched.outcome.failure != Failure::None) {
        setResult(launched.outcome.failure, launched.outcome.detail);
        return false;
    }
    const qint64 resumeAt = m_times.lastPosition();
    const int id = m_id;
    const QString path = m_path;
    endSession();
    adopt(std::move(launched), path);
    m_id = id;
    const qint64 at = std::min(resumeAt, m_times.lastLength());
    movedTo(at);
    const int boundMs = std::max(1, SessionLaunch::remainingMs(deadline));
    command([at, boundMs](DeviceSession& s) { return s.seek(at, innerWaitMs(boundMs)); }, boundMs);
    return true;
}

// A call into the open pipeline, on a worker within the bound. A pipeline that does not
// answer in time (a streaming thread stuck in a read holds its locks) is given up: playback
// stops where it stood, and the next play builds a new pipeline from there.
bool MciDevice::command(std::function<bool(DeviceSession&)> call, int boundMs)
{
    if (m_wedged)
        return false;
    std::shared_ptr<DeviceSession> session = m_session;
    const std::optional<bool> done = BoundedStep::run<bool>(
        [session, call = std::move(call)] { return call(*session); }, QDeadlineTimer(boundMs));
    if (done)
        return *done;
    if (!m_failed)
        currentPosition();
    m_failed = m_wedged = true;
    m_times.failed();
    m_mode = Mode::Stopped;
    return false;
}

bool MciDevice::pauseWithin(int boundMs)
{
    const int waitMs = innerWaitMs(boundMs);
    return command([waitMs](DeviceSession& s) { return s.pause(waitMs); }, boundMs);
}

// A pipeline that failed may have let go of the file already: it is asked nothing more. Nor
// is it asked what would change no answer (a length that the probe found).
std::optional<qint64> MciDevice::durationReading() const
{
    return m_failed || !m_times.needsDuration() ? std::nullopt : m_session->durationMs();
}

qint64 MciDevice::currentLength() const
{
    return m_times.length(durationReading());
}

qint64 MciDevice::currentPosition()
{
    const std::optional<qint64> reading = m_failed ? std::nullopt : m_session->positionMs();
    return m_times.position(durationReading(), reading);
}

bool MciDevice::atItsEnd()
{
    const std::optional<qint64> reading = m_failed ? std::nullopt : m_session->positionMs();
    return m_times.atItsEnd(durationReading(), reading);
}

// A move makes the source read afresh from the new place: a read that failed before it ends
// nothing any more.
void MciDevice::movedTo(qint64 ms)
{
    m_times.movedTo(ms);
    m_readFailed = false;
}

bool MciDevice::seekStart(int boundMs)
{
    movedTo(0);
    const int waitMs = innerWaitMs(boundMs);
    return command([waitMs](DeviceSession& s) { return s.seek(0, waitMs); }, boundMs);
}

// Read on the UI thread, also inside nested modal loops.
void MciDevice::onSessionEvent(const SessionEvent& event)
{
    using Kind = SessionEvent::Kind;
    switch (event.kind) {
    case Kind::Ended: onEndOfStream(); break;
    // The first error names the cause; the ones that follow in its cascade are its
    // consequences (a lost sound output also stops the decoders that fed it) and leave the
    // result alone.
    case Kind::Failed:
        if (!m_failed)
            stopAtFailure(event.failure);
        break;
    case Kind::ReadFailed: m_readFailed = true; break;
    case Kind::LengthChanged: onDurationChanged(); break;
    case Kind::TagsChanged:
        if (onTagsChanged)
            onTagsChanged();
        break;
    }
}

void MciDevice::onEndOfStream()
{
    // An end that was overtaken by a stop, a rewind or an error is stale.
    if (m_mode != Mode::Playing || m_failed)
        return;
    // The stream ended where a read failed, once what was read before it had played.
    if (m_readFailed) {
        stopAtFailure(Failure::ReadFailed);
        return;
    }
    command([](DeviceSession& s) { return s.pause(0); }, kCommandBoundMs);
    m_mode = Mode::Stopped;
    m_times.reachedEnd(durationReading());
    if (onEnded)
        onEnded();
}

// Playback stands where the failure found it, with the failure's result; the next play builds
// a new pipeline from there.
void MciDevice::stopAtFailure(Failure failure)
{
    currentPosition();
    m_failed = true;
    m_times.failed();
    setResult(failure);
    command([](DeviceSession& s) { return s.pause(0); }, kCommandBoundMs);
    m_mode = Mode::Stopped;
    if (onEnded)
        onEnded();
}

void MciDevice::onDurationChanged()
{
    m_times.noteLength(durationReading());
    if (onLengthChanged)
        onLengthChanged();
}

void MciDevice::setVolume(double volume)
{
    if (m_session)
        m_session->setVolume(volume);
}
