#include "media/gst/SessionLaunch.h"

#include "media/base/BoundedStep.h"
#include "media/gst/DeviceSession.h"
#include "media/gst/SessionEnd.h"
#include "media/gst/VideoWindow.h"

#include <QFileInfo>

#include <algorithm>

int SessionLaunch::remainingMs(const QDeadlineTimer& deadline)
{
    return int(std::max<qint64>(0, deadline.remainingTime()));
}

// Prerolls the new pipeline within the bound, then makes sure its sound has somewhere to go.
PrerollWait::Outcome SessionLaunch::prepare(DeviceSession& session, int boundMs)
{
    PrerollWait::Outcome outcome =
        PrerollWait(session.pipeline(), session.audioSink()).run(boundMs);
    // Without a sound output the sound went to a silent sink (the automatic sink, too, only
    // warns when no output works, then plugs a silent one).
    if (outcome.ready && session.streamCount("n-audio") > 0 &&
        (session.noAudioOutput() || PipelineBuilder::audioOutputMissing(session.audioSink())))
        outcome = {false, Failure::NoAudioOutput, {}, 0, {}};
    return outcome;
}

// The preroll runs on a worker until the open's deadline; one that does not come back by then
// (a read that hangs) is a file that took too long to open.
PrerollWait::Outcome SessionLaunch::preroll(const std::shared_ptr<DeviceSession>& session,
                                            QDeadlineTimer deadline)
{
    const std::optional<PrerollWait::Outcome> outcome = BoundedStep::run<PrerollWait::Outcome>(
        [session, deadline] { return prepare(*session, std::max(1, remainingMs(deadline))); },
        deadline);
    return outcome.value_or(PrerollWait::Outcome{false, Failure::TimedOut, {}, 0, {}});
}

// A new pipeline for the file, prerolled; on failure it is gone again.
LaunchedSession SessionLaunch::run(const QString& path, const MediaPlan& plan,
                                   const MciOptions& options, bool video, QDeadlineTimer deadline)
{
    LaunchedSession launched;
    PipelineBuilder::Built built = PipelineBuilder::build(path, plan, options, video, deadline);
    if (!built.pipeline) {
        launched.outcome = {false, Failure::CannotBuild, {}, 0, {}};
        return launched;
    }
    launched.session = std::make_shared<DeviceSession>(std::move(built));
    // The X video sinks ask for their window while the file prerolls.
    if (launched.session->wantsWindow()) {
        launched.window = std::make_unique<VideoWindow>(QFileInfo(path).fileName());
        launched.session->useVideoWindow(launched.window->handle());
    }
    launched.outcome = preroll(launched.session, deadline);
    // What failed, and a movie's first pipeline, go within what is left of the open's bound.
    const int endMs = std::min(MciOptions::kCommandBoundMs, remainingMs(deadline));
    if (launched.outcome.failure != Failure::None) {
        SessionEnd::endSession(std::move(launched.session), std::move(launched.window), endMs);
        return launched;
    }
    // A movie: now it gets the platform's video sink and a window to draw in.
    if (launched.session->videoHeldBack() && launched.session->streamCount("n-video") > 0) {
        SessionEnd::endSession(std::move(launched.session), std::move(launched.window), endMs);
        return run(path, plan, options, true, deadline);
    }
    launched.session->keepTags(std::move(launched.outcome.tags));
    return launched;
}
