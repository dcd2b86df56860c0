// Runs one step of the device on a worker thread of its own while the UI thread waits for it
// until a deadline. A step that misses its deadline is abandoned, never joined: the UI thread
// walks away and the worker runs on to the end of the step (a read on a share that stopped
// answering returns when the share answers again, or never). Whatever the step holds (its
// captures, its result) goes with the last of the two sides to finish: a result that nobody
// took any more is destroyed on the worker, and `lateEnd` (if any) then runs on the UI thread;
// once the application object has begun to go, it is dropped unrun instead.
// Everything a step holds must therefore be safe to destroy on any thread: pipelines, file
// descriptors, plain data; never a widget.
#pragma once

#include <QDeadlineTimer>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class BoundedStep {
public:
    // The result of `step` when it ended before the deadline; nothing when it was abandoned.
    template <typename Result>
    static std::optional<Result> run(std::function<Result()> step, QDeadlineTimer deadline,
                                     const std::function<void()>& lateEnd = {});
    // Steps whose worker has not finished yet, abandoned ones included.
    static int pending();
    // Runs `call` on the UI thread: at once when called there, else queued to it while the
    // application object is there; from a worker, dropped unrun once that object has begun to
    // go (or before there was one).
    static void onUiThread(std::function<void()> call);

private:
    template <typename Result>
    struct Shared {
        std::mutex mutex;
        std::condition_variable finished;
        std::optional<Result> result;
        bool done = false;
        bool abandoned = false;
        std::function<void()> lateEnd;
    };

    static void started();
    // Called last on the worker; queues `lateEnd` to the UI thread while there is an
    // application to run it.
    static void ended(std::function<void()> lateEnd);

    // Runs the step; returns `lateEnd` when the UI thread walked away from it meanwhile.
    template <typename Result>
    static std::function<void()> work(const std::function<Result()>& step,
                                      const std::shared_ptr<Shared<Result>>& shared);
};

template <typename Result>
std::function<void()> BoundedStep::work(const std::function<Result()>& step,
                                        const std::shared_ptr<Shared<Result>>& shared)
{
    std::optional<Result> result(step());
    std::function<void()> lateEnd;
    {
        const std::lock_guard lock(shared->mutex);
        if (shared->abandoned)
            lateEnd = std::move(shared->lateEnd); // and the result goes here, on the worker
        else
            shared->result = std::move(result);
        shared->done = true;
    }
    shared->finished.notify_all();
    return lateEnd;
}

template <typename Result>
std::optional<Result> BoundedStep::run(std::function<Result()> step, QDeadlineTimer deadline,
                                       const std::function<void()>& lateEnd)
{
    auto shared = std::make_shared<Shared<Result>>();
    started();
    std::thread([step = std::move(step), shared]() mutable {
        std::function<void()> late = work(step, shared);
        step = nullptr; // what the step captured goes before the worker counts as ended
        ended(std::move(late));
    }).detach();
    std::unique_lock lock(shared->mutex);
    const auto until = deadline.deadline<std::chrono::steady_clock>();
    if (shared->finished.wait_until(lock, until, [&] { return shared->done; }))
        return std::move(shared->result);
    shared->abandoned = true;
    shared->lateEnd = lateEnd;
    return std::nullopt;
}
