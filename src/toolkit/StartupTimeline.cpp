/*
 * Prints start-up marks to stderr as offsets from one monotonic reading that begin() stores. Until
 * begin() has run, the flag is off and marks and spans print nothing. The wall clock is read once,
 * just after that reading, to tie the offsets to times noted outside the process.
 */
#include "StartupTimeline.h"

#include <cstdio>
#include <ctime>

bool StartupTimeline::s_on = false;
qint64 StartupTimeline::s_startNs = 0;

void StartupTimeline::begin()
{
    s_on = qEnvironmentVariableIsSet("GORBLE_STARTUP_TIMELINE");
    if (!s_on)
        return;
    s_startNs = now();
    timespec wall{};
    clock_gettime(CLOCK_REALTIME, &wall);
    std::fprintf(stderr, "timeline-main-epoch-us %lld\n",
                 static_cast<long long>(wall.tv_sec) * 1000000LL + wall.tv_nsec / 1000);
    // For profiles on the same clock (perf record -k CLOCK_MONOTONIC).
    std::fprintf(stderr, "timeline-main-monotonic-ns %lld\n", static_cast<long long>(s_startNs));
}

qint64 StartupTimeline::now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<qint64>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

qint64 StartupTimeline::elapsedNs()
{
    return now() - s_startNs;
}

void StartupTimeline::print(const char* phase, qint64 ns)
{
    std::fprintf(stderr, "timeline %.2f %s\n", static_cast<double>(ns) / 1e6, phase);
}

void StartupTimeline::span(const char* phase, qint64 startNs, qint64 endNs)
{
    if (!s_on)
        return;
    // The end is the line's main time: a phase from 5 ms to 12.5 ms prints 12.50, then from 5.00,
    // 7.50 ms.
    std::fprintf(stderr, "timeline %.2f %s (from %.2f, %.2f ms)\n",
                 static_cast<double>(endNs - s_startNs) / 1e6, phase,
                 static_cast<double>(startNs - s_startNs) / 1e6,
                 static_cast<double>(endNs - startNs) / 1e6);
}
