#pragma once

#include <pkg_simple_runner/worker.h>
#include <pkg_simple_runner/worker_failure.h>

#include <chrono>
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

    // Ends the worker's thread: it takes no further job and ends once the job under way has
    // returned. True when it has ended within `timeout` (a later run starts a new thread);
    // false when a job still runs, for instance one waiting for the office suite: the thread
    // then ends by itself after that job, and the caller may exit the process without
    // waiting for it.
    bool finish(std::chrono::milliseconds timeout);

    // The application exits: waits up to kCloseWait for the job under way. When it still runs
    // (most likely waiting for the office suite, which may take minutes), ends every program
    // that runs for the process with what it started (QVQProcessRunner::stopAll), which fails
    // the job after it has removed what the program left, and waits up to kStopWait more. True
    // when the worker has ended; false when the caller should exit without it.
    bool finishForExit();

    // How long the application waits for a job under way when its window closes.
    static constexpr std::chrono::milliseconds kCloseWait { 3000 };

    // How long it then waits for a job whose programs it has stopped.
    static constexpr std::chrono::milliseconds kStopWait { 5000 };

    ~BackgroundWorker();

private:
    BackgroundWorker() = default;
    void start();
    static void shutdown();

    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace qv
