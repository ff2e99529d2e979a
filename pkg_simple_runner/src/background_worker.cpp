#include <pkg_simple_runner/background_worker.h>
#include <pkg_simple_runner/receive_port.h>

#include <QCoreApplication>
#include <QObject>
#include <QThread>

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
    stop();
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
    qAddPostRoutine(&BackgroundWorker::shutdown);
}

void BackgroundWorker::stop()
{
    if (!m_state) {
        return;
    }
    m_state->thread.quit();
    m_state->thread.wait();
    m_state.reset();
}

void BackgroundWorker::shutdown()
{
    instance().stop();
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
