// How long an action held the thread that ran it (the UI thread, in the tests of waits), in
// milliseconds; the figure also goes to the test's log.
#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

#include <functional>

namespace fixtures {

inline qint64 timed(const char* what, const std::function<void()>& action)
{
    QElapsedTimer clock;
    clock.start();
    action();
    const qint64 ms = clock.elapsed();
    qInfo("%s: %lld ms", what, ms);
    return ms;
}

} // namespace fixtures
