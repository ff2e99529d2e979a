#pragma once

#include <pkg_simple_runner/worker.h>
#include <pkg_simple_runner/worker_failure.h>

#include <functional>
#include <memory>

class QThread;

namespace qv {

// The one background worker of the process: a thread with its own event loop, started by the
// first run and kept until the application object goes. Jobs run on it synchronously, one after
// the other; a job never touches a widget or any other object of the window side.
class BackgroundWorker
{
public:
    using Completed = std::function<void()>;
    using Failed = std::function<void(const WorkerFailure &failure)>;

    // The process-wide worker. Use it from the window thread.
    static BackgroundWorker &instance();

    // Runs `callback` on the worker thread with a deep copy of `parameters` (clone()). When the
    // callback returns, `onCompleted` runs as a task on the calling thread; when it throws,
    // `onFailed` runs there with the failure copied as a value. Either comes after every
    // message that the job sent, before it ended, on a port listened to on the calling thread.
    void run(Worker::WorkerCallback callback, const WorkerParameters &parameters,
        Completed onCompleted, Failed onFailed);

    // Whether the thread has been started (by the first run).
    bool isStarted() const;

    // The worker's thread, or null before the first run.
    QThread *thread() const;

    ~BackgroundWorker();

private:
    BackgroundWorker() = default;
    void start();
    void stop();
    static void shutdown();

    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace qv
