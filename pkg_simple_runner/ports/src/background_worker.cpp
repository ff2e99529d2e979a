#include <pkg_core/qv_background_thread.h>
#include <pkg_core/qv_process_runner.h>
#include <pkg_simple_runner/background_worker.h>
#include <pkg_simple_runner/receive_port.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QObject>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace qv {

namespace {

// A job handed to the worker thread.
struct JobRequest
{
    Worker::WorkerCallback callback = nullptr;
    std::shared_ptr<const WorkerParameters> parameters;
    SendPort reply;
};

// What the worker thread posts back when a job ended.
struct RunOutcome
{
    bool completed = false;
    WorkerFailure failure;
};

void runJob(const JobRequest &job)
{
    RunOutcome outcome;
    try {
        if (!job.callback) {
            throw std::invalid_argument("The worker has no work callback");
        }
        job.callback(*job.parameters);
        outcome.completed = true;
    } catch (...) {
        outcome.failure = WorkerFailure::fromCurrentException();
    }
    job.reply.send(std::any(std::move(outcome)));
}

} // namespace

// Jobs reach the thread through a port of their own, which the thread listens to on its own
// event loop; everything crosses as a copied value, never through shared objects.
struct BackgroundWorker::State
{
    QThread thread;
    std::unique_ptr<ReceivePort> jobs; // created, listened to and closed on the worker thread
    SendPort jobSendPort;
};

BackgroundWorker &BackgroundWorker::instance()
{
    static BackgroundWorker worker;
    return worker;
}

BackgroundWorker::~BackgroundWorker()
{
    finish(kCloseWait);
}

bool BackgroundWorker::isStarted() const
{
    return m_state != nullptr;
}

QThread *BackgroundWorker::thread() const
{
    return m_state ? &m_state->thread : nullptr;
}

void BackgroundWorker::start()
{
    m_state = std::make_unique<State>();
    State *state = m_state.get();
    // The port is made here but listened to on the worker thread, as soon as it runs; jobs sent
    // before then wait in the port.
    state->jobs = std::make_unique<ReceivePort>();
    state->jobSendPort = state->jobs->sendPort();
    state->thread.setObjectName(QStringLiteral("QVBackgroundWorker"));
    QObject::connect(
        &state->thread, &QThread::started, &state->thread,
        [state] {
            // The job's threads and the office suite's processes, started from here, inherit
            // this: none of them takes a processor from the window thread when it wakes.
            markBackgroundThread();
            state->jobs->listen([](const PortMessage &message) {
                if (const auto *any = message.other()) {
                    if (const auto *job = std::any_cast<JobRequest>(any)) {
                        runJob(*job);
                    }
                }
            });
        },
        Qt::DirectConnection);
    QObject::connect(
        &state->thread, &QThread::finished, &state->thread, [state] { state->jobs->close(); },
        Qt::DirectConnection);
    state->thread.start();
    // The thread must be stopped while the application object still exists.
    static bool routineAdded = false;
    if (!routineAdded) {
        routineAdded = true;
        qAddPostRoutine(&BackgroundWorker::shutdown);
    }
}

bool BackgroundWorker::finish(std::chrono::milliseconds timeout)
{
    if (!m_state) {
        return true;
    }
    m_state->thread.quit();
    if (!m_state->thread.wait(QDeadlineTimer(timeout))) {
        return false;
    }
    m_state.reset();
    return true;
}

bool BackgroundWorker::finishForExit()
{
    if (finish(kCloseWait)) {
        return true;
    }
    QVQProcessRunner::stopAll();
    return finish(kStopWait);
}

void BackgroundWorker::shutdown()
{
    // The application object goes. A job that still runs after its programs were stopped
    // cannot be stopped from here, and its thread must not be destroyed under it: the process
    // ends at once. What the job wrote is whole or not in place, since its files are written
    // aside and moved in only when complete, and its input is never changed.
    if (!instance().finishForExit()) {
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(EXIT_SUCCESS);
    }
}

void BackgroundWorker::run(Worker::WorkerCallback callback, const WorkerParameters &parameters,
    Completed onCompleted, Failed onFailed)
{
    if (!m_state) {
        start();
    }
    // The outcome travels on a port of its own, listened to on the calling thread, so that it
    // is delivered after every message the job posted to that thread before it ended.
    auto outcomePort = std::make_shared<ReceivePort>();
    outcomePort->listen([outcomePort, onCompleted = std::move(onCompleted),
                            onFailed = std::move(onFailed)](const PortMessage &message) mutable {
        const auto *any = message.other();
        const auto *outcome = any ? std::any_cast<RunOutcome>(any) : nullptr;
        // Closing drops the port's handler (this lambda's original); keep what is needed.
        auto keepPort = outcomePort;
        auto completed = std::move(onCompleted);
        auto failed = std::move(onFailed);
        keepPort->close();
        if (!outcome) {
            return;
        }
        if (outcome->completed) {
            if (completed) {
                completed();
            }
        } else if (failed) {
            failed(outcome->failure);
        }
    });
    JobRequest job;
    job.callback = callback;
    job.parameters = std::shared_ptr<const WorkerParameters>(parameters.clone());
    job.reply = outcomePort->sendPort();
    m_state->jobSendPort.send(std::any(std::move(job)));
}

} // namespace qv
