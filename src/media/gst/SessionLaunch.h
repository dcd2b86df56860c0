// Brings up a new pipeline for an opened file: built from the file's plan, with a window for
// a movie's pictures, prerolled on a worker within what is left of the open's deadline
// (BoundedStep), and a movie whose video was held back built once more with its window.
// What fails goes again at once (SessionEnd), its end bounded by that same deadline.
#pragma once

#include "media/base/MciOptions.h"
#include "media/bytes/MediaPlan.h"
#include "media/gst/PrerollWait.h"

#include <QDeadlineTimer>
#include <QString>

#include <memory>

class DeviceSession;
class VideoWindow;

struct LaunchedSession {
    std::shared_ptr<DeviceSession> session; // none when the outcome is a failure; holds the tags
    std::unique_ptr<VideoWindow> window;
    PrerollWait::Outcome outcome;
};

class SessionLaunch {
public:
    static LaunchedSession run(const QString& path, const MediaPlan& plan,
                               const MciOptions& options, bool video, QDeadlineTimer deadline);
    static int remainingMs(const QDeadlineTimer& deadline);

private:
    static PrerollWait::Outcome prepare(DeviceSession& session, int boundMs);
    static PrerollWait::Outcome preroll(const std::shared_ptr<DeviceSession>& session,
                                        QDeadlineTimer deadline);
};
