// Every handler the toolkit calls (timer tick, click, mouse press, menu click, activation,
// close) runs through guarded(): an exception must never unwind through Qt's event dispatch,
// so anything that escapes a handler goes to the application's default exception handler and
// the event loop goes on.
#pragma once

#include <functional>

namespace tk {
void guarded(const std::function<void()>& handler);

// Calls an event if one is bound, through the guard.
template <typename Event, typename... Args>
void fire(const Event& event, Args&&... args)
{
    if (event)
        guarded([&] { event(std::forward<Args>(args)...); });
}
} // namespace tk
