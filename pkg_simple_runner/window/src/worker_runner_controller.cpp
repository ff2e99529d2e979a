#include "runner_support_p.h"

#include <pkg_core/qv_exceptions.h>
#include <pkg_core/qv_file_extension.h>
#include <pkg_simple_runner/background_worker.h>
#include <pkg_simple_runner/receive_port.h>
#include <pkg_simple_runner/runner_events.h>
#include <pkg_simple_runner/send_port_extension.h>
#include <pkg_simple_runner/worker_runner_controller.h>

#include <QElapsedTimer>
#include <QMetaObject>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <stdexcept>
#include <utility>

namespace qv {

namespace {

// How long a completed run's port keeps listening for late messages.
constexpr int kPortGraceMs = 5000;

} // namespace

// One run of a task on the background worker: its port, the texts read at its start, its
// parameters and its stopwatch; it completes or fails once. The controller keeps it while its
// port is open. Its port's messages and the worker's outcome reach the controller only through
// the run while it exists, so a controller that has gone hears nothing more of its runs.
class WorkerRunnerController::Run : public std::enable_shared_from_this<Run>
{
public:
    explicit Run(WorkerRunnerController &owner);

    Run(const Run &) = delete;
    Run &operator=(const Run &) = delete;

    // The guarded start of the run; a failure of any of its steps fails the run.
    void start();

    void closePort() { m_port.close(); }

private:
    void sendStartLines();
    void complete();
    void sendOutcomeLines(const SendPort &port, const SimpleRunnerText &text);
    void closePortLater();
    void fail(const WorkerFailure &failure);

    WorkerRunnerController &m_owner;
    FormParametersProvider &m_form;
    QueueProvider &m_queue;
    ReceivePort m_port;
    const SendPort m_sendPort;
    const std::shared_ptr<const SimpleRunnerText> m_text;
    std::shared_ptr<const WorkerParameters> m_parameters;
    QElapsedTimer m_stopwatch;
};

WorkerRunnerController::Run::Run(WorkerRunnerController &owner)
    : m_owner(owner)
    , m_form(*owner.m_target.form)
    , m_queue(*owner.m_target.queue)
    , m_sendPort(m_port.sendPort())
    , m_text(owner.text())
{ }

void WorkerRunnerController::Run::start()
{
    WorkerRunnerController &owner = m_owner;
    try {
        // The port's handler goes when the run closes its port.
        m_port.listen([this](const PortMessage &message) { m_owner.onEvent(message); });
        QWidget *const widget = owner.context();
        if (!owner.m_worker.parametersCallback) {
            throw std::invalid_argument("The worker has no parameters callback");
        }
        const WorkerParameters base(m_sendPort, m_text);
        m_parameters = owner.m_worker.parametersCallback(widget, m_form, base);
        if (!m_parameters) {
            throw std::invalid_argument("The parameters callback gave no worker parameters");
        }
        if (m_form.file()) {
            FileExtension::deleteSyncIfExists(
                FileExtension::changeExtension(*m_form.file(), QStringLiteral("log")));
        }
        owner.m_bus->fire(BusyEvent {});
        owner.m_bus->fire(ClearEvent {});
        sendStartLines();
        m_stopwatch.start();
        owner.m_pass = Pass::Running;
        const std::weak_ptr<Run> self = weak_from_this();
        BackgroundWorker::instance().run(
            owner.m_worker.workerCallback, *m_parameters,
            [self] {
                if (const auto run = self.lock()) {
                    run->complete();
                }
            },
            [self](const WorkerFailure &failure) {
                if (const auto run = self.lock()) {
                    run->fail(failure);
                }
            });
    } catch (...) {
        fail(WorkerFailure::fromCurrentException());
    }
}

void WorkerRunnerController::Run::sendStartLines()
{
    m_sendPort.send(m_owner.m_model.logHeader());
    m_sendPort.send(QStringLiteral("."));
    SendPortExtension::sendBreadCrumb(m_sendPort, QStringLiteral("Start"));
    m_sendPort.send(QStringLiteral("Start"));
    m_sendPort.send(QStringLiteral("."));
}

void WorkerRunnerController::Run::complete()
{
    WorkerRunnerController &owner = m_owner;
    owner.m_pass = Pass::BetweenTasks;
    const qint64 elapsed = m_stopwatch.elapsed();
    // The closing lines go through the port the parameters carry, with their texts.
    const SendPort &port = m_parameters->sendPort();
    const SimpleRunnerText &text = m_parameters->text();
    port.send(QStringLiteral("."));
    port.send(text.ready() + QStringLiteral(" (") + formattedDuration(elapsed) + QLatin1Char(')'));
    SendPortExtension::sendBreadCrumb(port, text.ready());
    owner.m_bus->fire(ReadyEvent {});
    if (owner.m_model.aborting()) {
        SendPortExtension::sendError(port, text.processingIsAborted());
        m_queue.clear();
    }
    sendOutcomeLines(port, text);
    // A task after the closing lines: it sees them in the store, and it runs after the queue
    // step has resumed (an emptied queue clears the form: no log file then).
    owner.postTask([&owner, &form = m_form] { owner.writeLogFile(form); });
    owner.m_model.setAbortPort(std::nullopt);
    owner.m_model.setAborting(false);
    closePortLater();
    owner.runEnded(false);
}

void WorkerRunnerController::Run::sendOutcomeLines(
    const SendPort &port, const SimpleRunnerText &text)
{
    // The store as it stands now: the lines just sent are not in it yet.
    const QVLogViewerStore &store = WorkerRunnerModel::store();
    const bool hasErrors = store.hasErrors();
    const bool hasWarnings = store.hasWarnings();
    if (hasErrors || hasWarnings) {
        port.send(QStringLiteral("."));
    }
    m_queue.setErrors(m_form, store.errors());
    m_queue.setWarnings(m_form, store.warnings());
    if (hasErrors) {
        SendPortExtension::sendError(port, text.completedWithErrors(), true);
    } else if (hasWarnings) {
        SendPortExtension::sendWarning(port, text.completedWithWarnings());
    }
}

void WorkerRunnerController::Run::closePortLater()
{
    // Late messages are taken for a grace period, then the port closes and the run goes.
    WorkerRunnerController &owner = m_owner;
    const std::weak_ptr<Run> self = weak_from_this();
    QTimer::singleShot(kPortGraceMs, owner.m_lifetime.get(), [&owner, self] {
        if (const auto run = self.lock()) {
            run->closePort();
            std::erase(owner.m_runs, run);
        }
    });
}

void WorkerRunnerController::Run::fail(const WorkerFailure &failure)
{
    WorkerRunnerController &owner = m_owner;
    owner.m_pass = Pass::BetweenTasks;
    owner.m_bus->fire(ReadyEvent {});
    owner.m_model.setAborting(true);
    if (const auto &abortPort = owner.m_model.abortPort()) {
        abortPort->send(AbortEvent {});
    }
    // The failure's lines go through the run's own port, with the texts read at its start.
    SendPortExtension::sendException(m_sendPort, failure);
    const QString errorWord = m_text->error();
    SendPortExtension::sendBreadCrumb(m_sendPort, errorWord);
    m_sendPort.send(QStringLiteral("."));
    SendPortExtension::sendError(m_sendPort, errorWord);
    SendPortExtension::sendError(m_sendPort, m_text->processingIsAborted());
    // The failed task keeps the run's errors, as a completed one does: the summary of the next
    // "Start processing" (which finds no task left to run) must not call it "ok". A task after
    // the failure's lines, so that it finds them in the store.
    std::weak_ptr<QueueItemProvider> failed = m_queue.findById(m_form.id());
    owner.postTask([failed] {
        if (const auto item = failed.lock()) {
            const QVLogViewerStore &store = WorkerRunnerModel::store();
            item->setErrors(store.errors());
            item->setWarnings(store.warnings());
        }
    });
    // The port stays open; the pass ends here.
    owner.runEnded(true);
}

WorkerRunnerController::WorkerRunnerController(Setup setup)
    : m_bus(setup.bus)
    , m_worker(std::move(setup.worker))
    , m_context(setup.context)
    , m_hasContext(setup.context != nullptr)
    , m_textSource(std::move(setup.text))
    , m_lifetime(std::make_unique<QObject>())
{
    if (!m_bus) {
        throw std::invalid_argument("WorkerRunnerController needs the event bus");
    }
    m_tasks.listen([](const PortMessage &message) {
        if (const auto *any = message.other()) {
            if (const auto *task = std::any_cast<std::function<void()>>(any)) {
                (*task)();
            }
        }
    });
    m_model.setAppName(setup.buildVersion.packageName());
    m_model.setVersion(setup.buildVersion.versionNumber());
    EventBus &bus = *m_bus;
    m_subscriptions.push_back(
        bus.on<ExceptionEvent>([this](const ExceptionEvent &event) { onException(event); }));
    m_subscriptions.push_back(bus.on<ClearEvent>([this](const ClearEvent &) { m_model.clear(); }));
    m_subscriptions.push_back(
        bus.on<FormClearEvent>([this](const FormClearEvent &) { m_model.clear(); }));
}

WorkerRunnerController::~WorkerRunnerController()
{
    m_model.dispose();
    m_passChanges.dispose();
    for (auto &subscription : m_subscriptions) {
        subscription.cancel();
    }
    for (auto &run : m_runs) {
        run->closePort();
    }
}

void WorkerRunnerController::setTextSource(
    std::function<std::shared_ptr<const SimpleRunnerText>()> source)
{
    m_textSource = std::move(source);
}

std::shared_ptr<const SimpleRunnerText> WorkerRunnerController::text() const
{
    if (m_textSource) {
        if (auto text = m_textSource()) {
            return text;
        }
    }
    static const auto english = std::make_shared<const SimpleRunnerTextEn>();
    return english;
}

QWidget *WorkerRunnerController::context() const
{
    if (m_hasContext && !m_context) {
        throw Exception(QStringLiteral(
            "The run panel's window has been closed; its form cannot be validated or run"));
    }
    return m_context.data();
}

void WorkerRunnerController::setToastHandler(std::function<void(const QString &)> handler)
{
    m_toastHandler = std::move(handler);
}

void WorkerRunnerController::setPassEndedHandler(std::function<void(bool)> handler)
{
    m_passEndedHandler = std::move(handler);
}

void WorkerRunnerController::postTask(std::function<void()> task)
{
    // Sent on a port of the controller's own, so that the task runs after every message sent
    // before it on this thread (the closing lines it may look at); a task still waiting when
    // the controller goes is dropped with the port.
    m_tasks.sendPort().send(std::any(std::move(task)));
}

QString WorkerRunnerController::formattedDuration(qint64 milliseconds)
{
    if (milliseconds <= 0) {
        return QStringLiteral("--");
    }
    const qint64 hours = milliseconds / 3600000;
    const qint64 minutes = (milliseconds / 60000) % 60;
    const qint64 seconds = (milliseconds / 1000) % 60;
    const qint64 micros = (milliseconds % 1000) * 1000;
    return QStringLiteral("%1:%2:%3.%4")
        .arg(hours)
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'))
        .arg(micros, 6, 10, QLatin1Char('0'));
}

void WorkerRunnerController::queueAdd(FormParametersProvider &form, QueueProvider &queue)
{
    QWidget *const widget = context();
    form.notifyListeners();
    if (!form.doValidate(widget)) {
        return;
    }
    form.doWriteToGuiJson();
    queue.add(std::make_shared<QueueItemProvider>(form.copy()));
    form.clear();
    form.doValidate(widget);
    m_bus->fire(ClearEvent {});
}

void WorkerRunnerController::queueProcess(FormParametersProvider &form, QueueProvider &queue)
{
    switch (m_pass) {
    case Pass::Idle:
        m_target = Target { &form, &queue };
        m_pass = Pass::BetweenTasks;
        m_passChanges.notifyListeners();
        step();
        return;
    case Pass::WritingLog:
        // The pass has shown its summary and only waits for its log file: the new pass starts
        // as soon as it has ended.
        m_startAfterPass = Target { &form, &queue };
        return;
    case Pass::BetweenTasks:
    case Pass::Running:
        return;
    }
}

void WorkerRunnerController::abortForClose(QueueProvider &queue)
{
    if (isPassActive()) {
        abort(queue);
    }
}

void WorkerRunnerController::step()
{
    FormParametersProvider &form = *m_target.form;
    QueueProvider &queue = *m_target.queue;
    const auto task = queue.next();
    if (!task) {
        showSummary(queue);
        endPass(false);
        return;
    }
    m_bus->fire(ClearEvent {});
    task->setProcessed(true);
    QJsonObject json = task->formParameters().toJson();
    form.fromJson(json);
    form.setId(task->formParameters().id());
    process();
}

void WorkerRunnerController::process()
{
    if (!prepareForm()) {
        runEnded(false);
        return;
    }
    auto run = std::make_shared<Run>(*this);
    m_runs.push_back(run);
    run->start();
}

bool WorkerRunnerController::prepareForm()
{
    // A window that has gone fails the run's start before anything looks providers up through
    // it: nothing to validate here then.
    QWidget *widget = nullptr;
    try {
        widget = context();
    } catch (...) {
        return true;
    }
    FormParametersProvider &form = *m_target.form;
    form.notifyListeners();
    if (!form.doValidate(widget)) {
        return false;
    }
    form.doWriteToGuiJson();
    return true;
}

void WorkerRunnerController::runEnded(bool failed)
{
    if (failed) {
        // A failure ends the pass: nothing more is scheduled (it was reported already).
        endPass(true);
        return;
    }
    if (m_target.queue->isEmpty()) {
        m_target.form->clear();
        try {
            m_target.form->doValidate(context());
        } catch (...) {
            // The window has gone: nothing is left to show the outcome of a validation.
        }
    }
    postTask([this] { step(); });
}

void WorkerRunnerController::writeLogFile(const FormParametersProvider &form)
{
    if (!form.file()) {
        return;
    }
    const QString path = FileExtension::changeExtension(*form.file(), QStringLiteral("log"));
    // A log file that cannot be written is not reported.
    m_logWritten = WorkerRunnerModel::store().writeToFile(path).onError([](std::exception_ptr) {});
}

void WorkerRunnerController::endPass(bool failed)
{
    // The log files are written aside, off the window thread; the pass is over once the last is
    // on the disk, so that whoever waits for its end finds them.
    m_pass = Pass::WritingLog;
    const QPointer<QObject> alive = m_lifetime.get();
    m_logWritten.whenDone([this, alive, failed](std::exception_ptr) {
        if (alive) {
            passEnded(failed);
        }
    });
}

void WorkerRunnerController::passEnded(bool failed)
{
    m_pass = Pass::Idle;
    m_passChanges.notifyListeners();
    if (m_passEndedHandler) {
        m_passEndedHandler(failed);
    }
    if (const auto next = std::exchange(m_startAfterPass, std::nullopt)) {
        queueProcess(*next->form, *next->queue);
    }
}

void WorkerRunnerController::showSummary(QueueProvider &queue)
{
    m_model.clear();
    bool first = true;
    for (const auto &task : queue.items()) {
        if (!first) {
            m_model.addLogInfo(QVLogInfo(QStringLiteral("."), ErrorSeverity::ok, false));
        }
        first = false;
        const auto &file = task->formParameters().file();
        m_model.addLogInfo(QVLogInfo(
            file ? FileExtension::getName(*file) : QStringLiteral("--"), ErrorSeverity::ok, true));
        if (task->errors().isEmpty() && task->warnings().isEmpty()) {
            m_model.addLogInfo(QVLogInfo(QStringLiteral("ok"), ErrorSeverity::ok, false));
            continue;
        }
        for (const auto &entry : task->errors()) {
            m_model.addLogInfo(entry);
        }
        for (const auto &entry : task->warnings()) {
            m_model.addLogInfo(entry);
        }
    }
    queue.reset();
}

void WorkerRunnerController::onEvent(const PortMessage &message)
{
    if (const auto *text = message.get<QString>()) {
        // Only the word of the window's current language marks an error.
        for (const auto &entry : logEntriesOfText(*text, this->text()->error())) {
            m_model.addLogInfo(entry);
        }
    } else if (message.get<ClearEvent>()) {
        m_model.clear();
    } else if (const auto *entry = message.get<QVLogInfo>()) {
        m_model.addLogInfo(*entry);
    } else if (const auto *crumb = message.get<BreadCrumbItem>()) {
        m_model.addCrumb(*crumb);
    } else if (message.get<AbortEvent>()) {
        if (m_model.aborting()) {
            m_model.setAborting(false);
        }
    } else if (const auto *registration = message.get<RegisterEvent>()) {
        m_model.setAbortPort(registration->port);
    } else if (const auto *exception = message.get<ExceptionEvent>()) {
        m_bus->fire(*exception);
    } else if (const auto *other = message.other()) {
        m_bus->fireAny(*other);
    }
}

QList<QVLogInfo> WorkerRunnerController::logEntriesOfText(
    const QString &text, const QString &errorWord)
{
    const bool wholeIsError = text.startsWith(errorWord);
    QList<QVLogInfo> entries;
    for (const QString &piece : text.split(QLatin1Char('\n'))) {
        const bool isError = wholeIsError || piece.contains(errorWord);
        const bool bold = isError || piece.startsWith(QLatin1Char('#'));
        entries << QVLogInfo(piece, isError ? ErrorSeverity::error : ErrorSeverity::info, bold);
    }
    return entries;
}

void WorkerRunnerController::abort(QueueProvider &queue)
{
    queue.clear();
    m_model.setAborting(true);
    if (const auto &port = m_model.abortPort()) {
        port->send(AbortEvent {});
    }
}

void WorkerRunnerController::onException(const ExceptionEvent &event)
{
    const WorkerFailure &failure = event.exception;
    if (!failure.isErrorOrException()) {
        m_model.addLogInfo(QVLogInfo(failure.text, ErrorSeverity::error, false));
        return;
    }
    const QString message =
        failure.message && !failure.message->isEmpty() ? *failure.message : QStringLiteral("--");
    m_model.addLogInfo(QVLogInfo(message, ErrorSeverity::error, true));
    if (failure.hasStackTrace) {
        for (const QString &line : failure.stackTrace.split(QLatin1Char('\n'))) {
            if (!line.isEmpty()) {
                m_model.addLogInfo(QVLogInfo(line, ErrorSeverity::error, false));
            }
        }
    }
    if (m_toastHandler) {
        m_toastHandler(message);
    }
}

} // namespace qv
