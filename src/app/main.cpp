#include "app/DesktopLink.h"
#include "app/Project1.h"
#include "media/TMediaPlayer.h"
#include "toolkit/DisplayPlatform.h"
#include "toolkit/StartupTimeline.h"

#include <malloc.h>

#include <cstdio>

int main(int argc, char** argv)
{
    StartupTimeline::begin();
    // Every open starts and ends GStreamer's streaming threads, and glibc gives each new thread
    // a malloc arena of its own: over hundreds of files the arenas fragment and the resident
    // memory creeps up with no leak behind it. Two arenas keep it flat; the one UI thread hardly
    // contends. A policy of the whole process, so the program's entry sets it.
    mallopt(M_ARENA_MAX, 2);
    const QString cannotStart = DisplayPlatform::choose(argc, argv);
    if (!cannotStart.isEmpty()) {
        std::fprintf(stderr, "gorble-player: %s\n", qPrintable(cannotStart));
        return 1;
    }
    StartupTimeline::mark("display platform chosen");
    TMediaPlayer::setUpDeviceEarly();
    const int status = Project1(argc, argv, desktophooks());
    // A second instance that handed its file over ends before the set-up could finish; the
    // set-up is not left running into the process's exit, though it is not waited for long.
    TMediaPlayer::deviceSetUp(QDeadlineTimer(1000));
    return status;
}
