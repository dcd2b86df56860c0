#include "MciDevice.h"

#include "DeviceSession.h"
#include "GstSetup.h"
#include "MciTestSeam.h"
#include "MpegAudioLength.h"
#include "PrerollWait.h"
#include "VideoWindow.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using namespace media;

namespace {

constexpr qint64 kFrameStepMs = 40;
int g_lastId = 0;

// Checked before GStreamer sees the name: a FIFO or a device would block the open in the UI
// thread, and these cases deserve plainer words than the pipeline's.
MciCode checkFile(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return MciCode::FileNotFound;
    if (info.isDir())
        return MciCode::IsFolder;
    if (!info.isFile())
        return MciCode::NotRegularFile;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == EACCES || errno == EPERM ? MciCode::AccessDenied : MciCode::ReadFailed;
    ::close(fd);
    return info.size() == 0 ? MciCode::EmptyFile : MciCode::Ok;
}

// Prerolls the new pipeline within the bound, then makes sure its sound has somewhere to go.
PrerollWait::Outcome prepare(DeviceSession& session)
{
    PrerollWait::Outcome outcome =
        PrerollWait(session.pipeline(), session.audioSink()).run(MciTestSeam::waitBound());
    // The automatic sink only warns when no sound output works, then plays into a silent one.
    if (outcome.ready && session.streamCount("n-audio") > 0 &&
        PipelineBuilder::audioOutputMissing(session.audioSink()))
        outcome = {false, MciCode::InitFailed, {}, 0};
    return outcome;
}

} // namespace

MciDevice::MciDevice()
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
    if (scripted())
        return false;
    const MciCode check = checkFile(path);
    if (check != MciCode::Ok) {
        setResult(check);
        return false;
    }
    return start(path);
}

void MciDevice::close()
{
    if (!isOpen())
        return;
    release();
    setResult(MciCode::Ok);
}

void MciDevice::play(bool wait, bool autoRewind)
{
    if (scripted())
        return;
    if (autoRewind && atItsEnd())
        seekStart();
    if (!m_session->changeState(GST_STATE_PLAYING, wait ? MciTestSeam::waitBound() : 0)) {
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
    const bool done = m_session->changeState(GST_STATE_PAUSED, wait ? MciTestSeam::waitBound() : 0);
    if (m_mode == Mode::Playing)
        m_mode = Mode::Paused;
    setResult(done ? MciCode::Ok : MciCode::DeviceFailed);
}

void MciDevice::stop()
{
    if (scripted())
        return;
    const bool done = m_session->changeState(GST_STATE_PAUSED, MciTestSeam::waitBound());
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
    m_session->changeState(GST_STATE_PAUSED, MciTestSeam::waitBound());
    const bool done = m_session->seekTo(target, MciTestSeam::waitBound());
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
        m_session->changeState(GST_STATE_PAUSED, MciTestSeam::waitBound());
    seekStart();
    m_mode = Mode::Stopped;
}

bool MciDevice::scripted()
{
    int code = 0;
    QString text;
    if (!MciTestSeam::takeScriptedFailure(code, text))
        return false;
    m_code = code;
    m_text = text;
    return true;
}

void MciDevice::setResult(MciCode code, const QString& text)
{
    m_code = static_cast<int>(code);
    m_text = text;
}

void MciDevice::release()
{
    m_session.reset();
    m_window.reset();
    m_id = 0;
    m_mode = Mode::Stopped;
    m_atEnd = m_hasVideo = false;
    m_length = m_lastPosition = m_estimate = 0;
    m_sizeLength = -1;
}

bool MciDevice::start(const QString& path)
{
    PipelineBuilder::Built built = PipelineBuilder::build(path);
    if (!built.pipeline) {
        setResult(MciCode::InitFailed);
        return false;
    }
    std::unique_ptr<VideoWindow> window;
    auto session = std::make_unique<DeviceSession>(std::move(built));
    if (!session->raw()) {
        window = std::make_unique<VideoWindow>(QFileInfo(path).fileName());
        session->useVideoWindow(window->handle());
    }
    const PrerollWait::Outcome outcome = prepare(*session);
    if (outcome.code != MciCode::Ok) {
        session.reset(); // stops the sink before its window goes
        setResult(outcome.code, outcome.text);
        return false;
    }
    adopt(std::move(session), std::move(window), path, outcome.bitrate);
    setResult(MciCode::Ok);
    return true;
}

void MciDevice::adopt(std::unique_ptr<DeviceSession> session,
                      std::unique_ptr<VideoWindow> window, const QString& path, unsigned bitrate)
{
    const qint64 bytes = QFileInfo(path).size();
    m_hasVideo = session->streamCount("n-video") > 0;
    if (m_hasVideo && window) {
        window->fitMovie(session->videoSize());
        m_window = std::move(window);
    }
    m_session = std::move(session);
    m_sizeLength = m_hasVideo ? -1 : PipelineBuilder::knownLengthMs(path);
    if (m_sizeLength < 0) {
        if (const std::optional<qint64> frames = m_hasVideo ? std::nullopt
                                                            : MpegAudioLength::of(path))
            m_sizeLength = *frames;
    }
    if (bitrate > 0)
        m_estimate = bytes * 8 * 1000 / bitrate;
    m_length = currentLength();
    m_id = ++g_lastId;
    m_session->watchBus(&MciDevice::onBusMessage, this);
}

qint64 MciDevice::currentLength() const
{
    if (m_sizeLength >= 0)
        return m_sizeLength;
    return m_session->durationMs().value_or(m_estimate);
}

qint64 MciDevice::currentPosition()
{
    m_length = currentLength();
    if (m_atEnd)
        return m_length;
    m_lastPosition = m_session->positionMs().value_or(m_lastPosition);
    return m_length > 0 ? std::min(m_lastPosition, m_length) : m_lastPosition;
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
    return m_session->seekTo(0, MciTestSeam::waitBound());
}

// Bus watch: dispatched by the default GLib main context, which Qt's event loop runs, so this
// is the UI thread, also inside nested modal loops.
int MciDevice::onBusMessage(GstBus*, GstMessage* message, void* device)
{
    auto* self = static_cast<MciDevice*>(device);
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
        self->onEndOfStream();
        break;
    case GST_MESSAGE_ERROR:
        self->onPlaybackError(message);
        break;
    case GST_MESSAGE_DURATION_CHANGED:
        self->onDurationChanged();
        break;
    default:
        break;
    }
    return TRUE;
}

void MciDevice::onEndOfStream()
{
    // An end that was overtaken by a stop or a rewind is stale.
    if (m_mode != Mode::Playing)
        return;
    m_session->changeState(GST_STATE_PAUSED, 0);
    m_mode = Mode::Stopped;
    m_atEnd = true;
    m_length = currentLength();
    if (onEnded)
        onEnded();
}

void MciDevice::onPlaybackError(GstMessage* message)
{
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
}
