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

WorkerRunnerController::WorkerRunnerController(Setup setup)
    : m_bus(setup.bus)
    , m_worker(std::move(setup.worker))
    , m_context(setup.context)
    , m_hasContext(setup.context != nullptr)
    , m_textSource(std::move(setup.text))
    , m_taskContext(std::make_unique<QObject>())
    , m_alive(std::make_shared<bool>(true))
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
    *m_alive = false;
    m_model.dispose();
    for (auto &subscription : m_subscriptions) {
        subscription.cancel();
    }
    for (auto &port : m_openPorts) {
        port->close();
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
    if (m_passEnding) {
        // The pass has shown its summary and only waits for its log file: the new pass starts
        // as soon as it has ended.
        m_startAfterPass = [this, &form, &queue] { queueProcess(form, queue); };
        return;
    }
    if (m_passActive) {
        return;
    }
    m_passActive = true;
    step(form, queue);
}

void WorkerRunnerController::abortForClose(QueueProvider &queue)
{
    if (m_passActive) {
        abort(queue);
    }
}

void WorkerRunnerController::endPass(bool failed)
{
    // The log files are written aside, off the window thread; the pass is over once the last is
    // on the disk, so that whoever waits for its end finds them.
    m_passEnding = true;
    std::weak_ptr<bool> alive = m_alive;
    m_logWritten.whenDone([this, alive, failed](std::exception_ptr) {
        if (!alive.lock()) {
            return;
        }
        m_passEnding = false;
        m_passActive = false;
        if (m_passEndedHandler) {
            m_passEndedHandler(failed);
        }
        if (auto start = std::exchange(m_startAfterPass, nullptr)) {
            start();
        }
    });
}

void WorkerRunnerController::step(FormParametersProvider &form, QueueProvider &queue)
{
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

    std::weak_ptr<bool> alive = m_alive;
    process(form, queue, [this, alive, &form, &queue](bool failed) {
        if (!alive.lock()) {
            return;
        }
        if (failed) {
            // A failure ends the pass: nothing more is scheduled (it was reported already).
            endPass(true);
            return;
        }
        if (queue.isEmpty()) {
            form.clear();
            try {
                form.doValidate(context());
            } catch (...) {
                // The window has gone: nothing is left to show the outcome of a validation.
            }
        }
        postTask([this, &form, &queue] { step(form, queue); });
    });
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

void WorkerRunnerController::process(FormParametersProvider &form, QueueProvider &queue, Done done)
{
    // A window that has gone fails the run before anything looks providers up through it.
    QWidget *widget = nullptr;
    bool gone = false;
    try {
        widget = context();
    } catch (...) {
        gone = true;
    }
    if (!gone) {
        form.notifyListeners();
        if (!form.doValidate(widget)) {
            done(false);
            return;
        }
        form.doWriteToGuiJson();
    }

    auto port = std::make_shared<ReceivePort>();
    m_openPorts.push_back(port);
    const std::shared_ptr<const SimpleRunnerText> text = this->text();
    const SendPort sendPort = port->sendPort();
    std::weak_ptr<bool> alive = m_alive;

    try {
        port->listen([this, alive](const PortMessage &message) {
            if (alive.lock()) {
                onEvent(message);
            }
        });
        widget = context();
        if (!m_worker.parametersCallback) {
            throw std::invalid_argument("The worker has no parameters callback");
        }
        const WorkerParameters base(sendPort, text);
        std::shared_ptr<const WorkerParameters> parameters(
            m_worker.parametersCallback(widget, form, base));
        if (!parameters) {
            throw std::invalid_argument("The parameters callback gave no worker parameters");
        }
        if (form.file()) {
            FileExtension::deleteSyncIfExists(
                FileExtension::changeExtension(*form.file(), QStringLiteral("log")));
        }
        m_bus->fire(BusyEvent {});
        m_bus->fire(ClearEvent {});
        sendPort.send(m_model.logHeader());
        sendPort.send(QStringLiteral("."));
        SendPortExtension::sendBreadCrumb(sendPort, QStringLiteral("Start"));
        sendPort.send(QStringLiteral("Start"));
        sendPort.send(QStringLiteral("."));
        auto stopwatch = std::make_shared<QElapsedTimer>();
        stopwatch->start();
        m_running = true;

        auto onCompleted = [this, alive, parameters, stopwatch, port, &form, &queue, done] {
            if (!alive.lock()) {
                return;
            }
            m_running = false;
            const qint64 elapsed = stopwatch->elapsed();
            // The closing lines go through the port the parameters carry, with their texts.
            const SendPort &runPort = parameters->sendPort();
            const SimpleRunnerText &runText = parameters->text();
            runPort.send(QStringLiteral("."));
            runPort.send(runText.ready() + QStringLiteral(" (") + formattedDuration(elapsed)
                + QLatin1Char(')'));
            SendPortExtension::sendBreadCrumb(runPort, runText.ready());
            m_bus->fire(ReadyEvent {});
            if (m_model.aborting()) {
                SendPortExtension::sendError(runPort, runText.processingIsAborted());
                queue.clear();
            }
            // The store as it stands now: the lines just sent are not in it yet.
            const QVLogViewerStore &store = WorkerRunnerModel::store();
            const bool hasErrors = store.hasErrors();
            const bool hasWarnings = store.hasWarnings();
            if (hasErrors || hasWarnings) {
                runPort.send(QStringLiteral("."));
            }
            queue.setErrors(form, store.errors());
            queue.setWarnings(form, store.warnings());
            if (hasErrors) {
                SendPortExtension::sendError(runPort, runText.completedWithErrors(), true);
            } else if (hasWarnings) {
                SendPortExtension::sendWarning(runPort, runText.completedWithWarnings());
            }
            // A task after the closing lines: it sees them in the store, and it runs after the
            // queue step has resumed (an emptied queue clears the form: no log file then).
            postTask([this, &form] {
                if (!form.file()) {
                    return;
                }
                const QString path =
                    FileExtension::changeExtension(*form.file(), QStringLiteral("log"));
                // A log file that cannot be written is not reported.
                m_logWritten =
                    WorkerRunnerModel::store().writeToFile(path).onError([](std::exception_ptr) {});
            });
            m_model.setAbortPort(std::nullopt);
            m_model.setAborting(false);
            // Late messages are taken for a grace period, then the port closes.
            std::weak_ptr<ReceivePort> weakPort = port;
            QTimer::singleShot(kPortGraceMs, m_taskContext.get(), [this, weakPort] {
                if (auto open = weakPort.lock()) {
                    open->close();
                    std::erase(m_openPorts, open);
                }
            });
            done(false);
        };
        auto onFailed = [this, alive, sendPort, text, done](const WorkerFailure &failure) {
            if (!alive.lock()) {
                return;
            }
            m_running = false;
            onError(failure, sendPort, *text);
            done(true);
        };
        BackgroundWorker::instance().run(
            m_worker.workerCallback, *parameters, std::move(onCompleted), std::move(onFailed));
    } catch (...) {
        m_running = false;
        onError(WorkerFailure::fromCurrentException(), sendPort, *text);
        done(true);
    }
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

void WorkerRunnerController::onError(
    const WorkerFailure &failure, const SendPort &port, const SimpleRunnerText &text)
{
    m_bus->fire(ReadyEvent {});
    m_model.setAborting(true);
    if (const auto &abortPort = m_model.abortPort()) {
        abortPort->send(AbortEvent {});
    }
    SendPortExtension::sendException(port, failure);
    const QString errorWord = text.error();
    SendPortExtension::sendBreadCrumb(port, errorWord);
    port.send(QStringLiteral("."));
    SendPortExtension::sendError(port, errorWord);
    SendPortExtension::sendError(port, text.processingIsAborted());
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
