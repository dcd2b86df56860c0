#include "MciDevice.h"

#include "DeviceSession.h"
#include "GstSetup.h"
#include "MediaProbe.h"
#include "PrerollWait.h"
#include "TagReader.h"
#include "VideoWindow.h"

#include <QFileInfo>

#include <algorithm>

using namespace media;

namespace {

constexpr qint64 kFrameStepMs = 40;
int g_lastId = 0;

// Prerolls the new pipeline within the bound, then makes sure its sound has somewhere to go.
PrerollWait::Outcome prepare(DeviceSession& session, int boundMs)
{
    PrerollWait::Outcome outcome =
        PrerollWait(session.pipeline(), session.audioSink()).run(boundMs);
    // Without a sound output the sound went to a silent sink (the automatic sink, too, only
    // warns when no output works, then plugs a silent one).
    if (outcome.ready && session.streamCount("n-audio") > 0 &&
        (session.noAudioOutput() || PipelineBuilder::audioOutputMissing(session.audioSink())))
        outcome = {false, MciCode::InitFailed, {}, 0, {}};
    return outcome;
}

} // namespace

struct MciDevice::Launch {
    std::unique_ptr<DeviceSession> session;
    std::unique_ptr<VideoWindow> window;
    PrerollWait::Outcome outcome;
};

MciDevice::MciDevice(MciOptions options) : m_options(std::move(options))
{
    GstSetup::ensure();
}

MciDevice::~MciDevice()
{
    release();
}

QString MciDevice::resultText() const
{
    return m_text.isEmpty() ? MciErrors::text(m_code) : m_text;
}

bool MciDevice::open(const QString& path)
{
    release();
    m_plan = {};
    if (scripted())
        return false;
    // The probe (and a song's rewriting) counts against the open's bound, as the preroll does.
    const QDeadlineTimer deadline(m_options.openBoundMs);
    MediaProbe::Result probed = MediaProbe::probe(path);
    if (probed.code != MciCode::Ok) {
        setResult(probed.code, probed.text);
        return false;
    }
    m_plan = std::move(probed.plan);
    return start(path, deadline);
}

void MciDevice::close()
{
    if (!isOpen())
        return;
    release();
    m_plan = {}; // lets go of the file
    setResult(MciCode::Ok);
}

void MciDevice::play(bool wait, bool autoRewind)
{
    if (scripted())
        return;
    if (m_failed && !recover())
        return;
    if (autoRewind && atItsEnd())
        seekStart();
    if (!m_session->changeState(GST_STATE_PLAYING, wait ? m_options.openBoundMs : 0)) {
        setResult(MciCode::DeviceFailed);
        return;
    }
    m_mode = Mode::Playing;
    m_atEnd = false;
    if (m_hasVideo && m_window)
        m_window->show();
    setResult(MciCode::Ok);
}

void MciDevice::pause(bool wait)
{
    if (scripted())
        return;
    const bool done = m_session->changeState(GST_STATE_PAUSED, wait ? m_options.openBoundMs : 0);
    if (m_mode == Mode::Playing)
        m_mode = Mode::Paused;
    setResult(done ? MciCode::Ok : MciCode::DeviceFailed);
}

void MciDevice::stop()
{
    if (scripted())
        return;
    const bool done = m_session->changeState(GST_STATE_PAUSED, m_options.openBoundMs);
    m_mode = Mode::Stopped;
    setResult(done ? MciCode::Ok : MciCode::DeviceFailed);
}

void MciDevice::stepBack()
{
    if (scripted())
        return;
    if (!m_hasVideo) {
        setResult(MciCode::Unsupported);
        return;
    }
    const qint64 target = std::max<qint64>(0, currentPosition() - kFrameStepMs);
    m_session->changeState(GST_STATE_PAUSED, m_options.openBoundMs);
    const bool done = m_session->seekTo(target, m_options.openBoundMs);
    m_mode = Mode::Paused;
    m_atEnd = false;
    m_lastPosition = target;
    setResult(done ? MciCode::Ok : MciCode::DeviceFailed);
}

MciDevice::Mode MciDevice::mode()
{
    if (!scripted())
        setResult(MciCode::Ok);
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
    setResult(MciCode::Ok);
    return int(currentPosition());
}

int MciDevice::length()
{
    if (scripted())
        return 0;
    setResult(MciCode::Ok);
    return int(currentLength());
}

void MciDevice::rewind()
{
    if (m_mode == Mode::Playing)
        m_session->changeState(GST_STATE_PAUSED, m_options.openBoundMs);
    seekStart();
    m_mode = Mode::Stopped;
}

void MciDevice::seek(qint64 ms)
{
    if (scripted())
        return;
    const qint64 length = currentLength();
    const qint64 target = std::max<qint64>(0, length > 0 ? std::min(ms, length) : ms);
    m_atEnd = false;
    m_lastPosition = target;
    // A pipeline that failed is built anew at the next play, from here.
    const bool done = m_failed || m_session->seekTo(target, m_options.openBoundMs);
    setResult(done ? MciCode::Ok : MciCode::DeviceFailed);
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

void MciDevice::setResult(MciCode code, const QString& text)
{
    m_code = static_cast<int>(code);
    m_text = text;
}

void MciDevice::release()
{
    retire(std::move(m_session), std::move(m_window));
    m_id = 0;
    m_mode = Mode::Stopped;
    m_atEnd = m_hasVideo = m_failed = m_seekable = false;
    m_tags = {};
    m_length = m_lastPosition = m_estimate = 0;
    m_sizeLength = -1;
}

bool MciDevice::start(const QString& path, QDeadlineTimer deadline)
{
    Launch launched = launch(path, m_plan.likelyMovie, deadline);
    if (launched.outcome.code != MciCode::Ok) {
        m_plan = {};
        setResult(launched.outcome.code, launched.outcome.text);
        return false;
    }
    adopt(std::move(launched), path);
    setResult(MciCode::Ok);
    return true;
}

// A new pipeline for the file, prerolled; on failure it is gone again.
MciDevice::Launch MciDevice::launch(const QString& path, bool pictures, QDeadlineTimer deadline)
{
    Launch launched;
    PipelineBuilder::Built built = PipelineBuilder::build(path, m_plan, m_options, pictures);
    if (!built.pipeline) {
        launched.outcome = {false, MciCode::InitFailed, {}, 0, {}};
        return launched;
    }
    launched.session = std::make_unique<DeviceSession>(std::move(built), m_options.openBoundMs);
    // The X video sinks ask for their window while the file prerolls.
    if (launched.session->wantsWindow()) {
        launched.window = std::make_unique<VideoWindow>(QFileInfo(path).fileName());
        launched.session->useVideoWindow(launched.window->handle());
    }
    launched.outcome =
        prepare(*launched.session, int(std::max<qint64>(1, deadline.remainingTime())));
    if (launched.outcome.code != MciCode::Ok) {
        retire(std::move(launched.session), std::move(launched.window));
        return launched;
    }
    // A movie: now it gets the platform's video sink and a window to draw in.
    if (launched.session->picturesHeldBack() && launched.session->streamCount("n-video") > 0) {
        retire(std::move(launched.session), std::move(launched.window));
        return launch(path, true, deadline);
    }
    return launched;
}

void MciDevice::adopt(Launch launched, const QString& path)
{
    const qint64 bytes = QFileInfo(path).size();
    std::unique_ptr<DeviceSession>& session = launched.session;
    m_hasVideo = session->streamCount("n-video") > 0;
    if (m_hasVideo) {
        // Off X the pictures go nowhere, but the movie still has its window, as on X.
        if (!launched.window && !session->ownChain())
            launched.window = std::make_unique<VideoWindow>(QFileInfo(path).fileName());
        launched.window->fitMovie(session->videoSize());
        m_window = std::move(launched.window);
    }
    retire({}, std::move(launched.window));
    m_session = std::move(session);
    m_session->positionFromAudioSink(!m_hasVideo);
    m_path = path;
    // A movie's length is its longest stream's: GStreamer's.
    const bool probed = m_plan.length == MediaPlan::Length::Probe && !m_hasVideo;
    m_sizeLength = probed ? m_plan.lengthMs : -1;
    if (launched.outcome.bitrate > 0)
        m_estimate = bytes * 8 * 1000 / launched.outcome.bitrate;
    m_length = currentLength();
    m_seekable = m_session->seekable();
    m_tags = std::move(launched.outcome.tags);
    m_id = ++g_lastId;
    m_session->readBus([this](GstMessage* message) { onBusMessage(message); });
}

// Playback stopped at an error (a sound server that went away, a file cut short): a new
// pipeline on the same file, with a new sound output, from where the old one stopped.
bool MciDevice::recover()
{
    // The failed pipeline lets go of its sound output first: the sound server's client
    // library shares one connection among the sinks of a process, and a dead one would be
    // handed to the new sink.
    m_session->changeState(GST_STATE_NULL, 0);
    Launch launched = launch(m_path, m_hasVideo, QDeadlineTimer(m_options.openBoundMs));
    if (launched.outcome.code != MciCode::Ok) {
        setResult(launched.outcome.code, launched.outcome.text);
        return false;
    }
    const qint64 resumeAt = m_lastPosition;
    const int id = m_id;
    const QString path = m_path;
    release();
    adopt(std::move(launched), path);
    m_id = id;
    m_lastPosition = std::min(resumeAt, m_length);
    m_session->seekTo(m_lastPosition, m_options.openBoundMs);
    return true;
}

void MciDevice::retire(std::unique_ptr<DeviceSession> session,
                       std::unique_ptr<VideoWindow> window)
{
    if (window)
        window->hide();
    if (!session)
        return;
    // The sink may still draw into the window until its pipeline is gone.
    session->keepUntilEnd(std::move(window));
    session.reset();
}

qint64 MciDevice::currentLength() const
{
    if (m_failed) // the failed pipeline may have let go of the file already
        return m_length;
    if (m_sizeLength >= 0)
        return m_sizeLength;
    return m_session->durationMs().value_or(m_estimate);
}

// Never past the length where it is known: GStreamer's 0 means not known yet, but the probe's
// 0 is a file shorter than a millisecond, whose position would otherwise run ahead to 1 ms and
// fall back to 0 at its end.
qint64 MciDevice::currentPosition()
{
    m_length = currentLength();
    if (m_atEnd)
        return m_length;
    // where playback stopped, after a failure; the failed pipeline knows no better
    if (!m_failed)
        m_lastPosition = m_session->positionMs().value_or(m_lastPosition);
    const bool bounded = m_length > 0 || m_sizeLength >= 0;
    return bounded ? std::min(m_lastPosition, m_length) : m_lastPosition;
}

// A stream whose length is not known (0) is never taken to stand at its end by its position.
bool MciDevice::atItsEnd()
{
    const qint64 position = currentPosition();
    return m_atEnd || (m_length > 0 && position >= m_length);
}

bool MciDevice::seekStart()
{
    m_atEnd = false;
    m_lastPosition = 0;
    return m_session->seekTo(0, m_options.openBoundMs);
}

// Read on the UI thread, also inside nested modal loops.
void MciDevice::onBusMessage(GstMessage* message)
{
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
        onEndOfStream();
        break;
    case GST_MESSAGE_ERROR:
        onPlaybackError(message);
        break;
    case GST_MESSAGE_DURATION_CHANGED:
        onDurationChanged();
        break;
    case GST_MESSAGE_TAG:
        onTags(message);
        break;
    default:
        break;
    }
}

void MciDevice::onEndOfStream()
{
    // An end that was overtaken by a stop, a rewind or an error is stale.
    if (m_mode != Mode::Playing || m_failed)
        return;
    m_session->changeState(GST_STATE_PAUSED, 0);
    m_mode = Mode::Stopped;
    m_atEnd = true;
    m_length = currentLength();
    if (onEnded)
        onEnded();
}

// The first error names the cause; the ones that follow in its cascade are its consequences
// (a lost sound output also stops the decoders that fed it) and leave the result alone.
void MciDevice::onPlaybackError(GstMessage* message)
{
    if (m_failed)
        return;
    currentPosition();
    m_failed = true;
    GError* raw = nullptr;
    gst_message_parse_error(message, &raw, nullptr);
    ErrorRef error(raw);
    GstObject* sink = GST_OBJECT(m_session->audioSink());
    const bool fromSink = GST_MESSAGE_SRC(message) == sink ||
                          gst_object_has_as_ancestor(GST_MESSAGE_SRC(message), sink);
    setResult(MciErrors::fromBusError(error->domain, error->code, false, fromSink));
    m_session->changeState(GST_STATE_PAUSED, 0);
    m_mode = Mode::Stopped;
    if (onEnded)
        onEnded();
}

void MciDevice::onDurationChanged()
{
    m_length = currentLength();
    if (onLengthChanged)
        onLengthChanged();
}

void MciDevice::onTags(GstMessage* message)
{
    GstTagList* raw = nullptr;
    gst_message_parse_tag(message, &raw);
    const TagListRef tags(raw);
    if (mergeTags(m_tags, tags.get()) && onTagsChanged)
        onTagsChanged();
}

void MciDevice::setVolume(double volume)
{
    if (m_session)
        m_session->setVolume(volume);
}
