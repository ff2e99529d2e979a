#pragma once

#include <pkg_core/qv_build_version.h>
#include <pkg_core/qv_completion.h>
#include <pkg_simple_runner/event_bus.h>
#include <pkg_simple_runner/form_parameters_provider.h>
#include <pkg_simple_runner/port_message.h>
#include <pkg_simple_runner/queue_provider.h>
#include <pkg_simple_runner/receive_port.h>
#include <pkg_simple_runner/runner_events.h>
#include <pkg_simple_runner/simple_runner_text.h>
#include <pkg_simple_runner/worker.h>
#include <pkg_simple_runner/worker_failure.h>
#include <pkg_simple_runner/worker_runner_model.h>
#include <pkg_state_management/qv_change_notifier.h>

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QObject;

namespace qv {

class ReceivePort;

// The run panel's controller: puts the form into the task queue and works through the queue,
// one task at a time, on the background worker; handles the run's port, the abort and the
// failure of a run. It needs no window: the runner page's view only shows its model and calls
// its actions. Window thread only.
//
// The form and the queue passed to the actions must outlive the controller (they are root
// providers). Destroying the controller stops listening on every port it opened; a pass under way
// is then abandoned, and nothing more of its run reaches the controller. The runner page makes one
// controller for its whole life, outside the views that it rebuilds, so that a rebuild never drops
// a run's completion.
class WorkerRunnerController
{
public:
    struct Setup
    {
        EventBus *bus = nullptr; // the root event bus; must outlive the controller
        Worker worker; // the application's callbacks
        QVBuildVersion buildVersion = QVBuildVersion::fallback(); // the root build version
        // Handed to doValidate and the parameters callback. Held weakly: when a context was
        // given and has gone since, the actions fail with a clear message instead of looking
        // providers up through a dead widget.
        QWidget *context = nullptr;
        // The window's current texts, read whenever they are needed (they follow the chosen
        // language). English when absent or when it gives none.
        std::function<std::shared_ptr<const SimpleRunnerText>()> text;
    };

    explicit WorkerRunnerController(Setup setup);
    ~WorkerRunnerController();

    WorkerRunnerController(const WorkerRunnerController &) = delete;
    WorkerRunnerController &operator=(const WorkerRunnerController &) = delete;

    WorkerRunnerModel &model() { return m_model; }

    // Replaces the source of the window's current texts.
    void setTextSource(std::function<std::shared_ptr<const SimpleRunnerText>()> source);

    // The window's current texts, read from the source now.
    std::shared_ptr<const SimpleRunnerText> text() const;

    // Called with the message of every failure toast.
    void setToastHandler(std::function<void(const QString &message)> handler);

    // Called when a pass over the queue ends: after its summary (false), or after the failure
    // that stopped it (true).
    void setPassEndedHandler(std::function<void(bool failed)> handler);

    // Tells its listeners when a pass over the queue begins and when it has ended.
    QVChangeNotifier &passChanges() { return m_passChanges; }

    // "Add to queue".
    void queueAdd(FormParametersProvider &form, QueueProvider &queue);

    // "Start processing": starts a pass over the queue; its steps follow one another as tasks
    // of the event loop, and at its end the summary replaces the log. Ignored while a pass is
    // active: between two tasks no run is under way, but the pass is.
    void queueProcess(FormParametersProvider &form, QueueProvider &queue);

    // "Abort processing".
    void abort(QueueProvider &queue);

    // The elapsed-time text: "--" for zero or less, else h:mm:ss.ffffff.
    static QString formattedDuration(qint64 milliseconds);

    // The log entries of a text message of a run: one per line (split at line feeds, empty
    // pieces included). A piece is an error when the whole text begins with the error word of
    // the window's language or the piece contains it; bold when an error or when it begins
    // with "#".
    static QList<QVLogInfo> logEntriesOfText(const QString &text, const QString &errorWord);

    // Whether a run is under way (from its start to its completion or failure).
    bool isRunning() const { return m_pass == Pass::Running; }

    // Whether a pass over the queue is active (from "Start processing" to its summary or the
    // failure that stopped it, and until its last log file is written).
    bool isPassActive() const { return m_pass != Pass::Idle; }

    // The window closes: a pass under way is aborted (the queue emptied, the job told at its
    // abort port) so that the worker can finish soon. Nothing is written or removed.
    void abortForClose(QueueProvider &queue);

private:
    // Where a pass over the queue stands.
    enum class Pass {
        Idle, // no pass: "Start processing" begins one
        BetweenTasks, // a queue step: the next waits in the event loop, or prepares its run
        Running, // a run of the pass is on the background worker
        WritingLog, // summary shown or failure reported: the last log file is being written
    };

    // What a pass works through: the form that takes each task, and the queue.
    struct Target
    {
        FormParametersProvider *form = nullptr;
        QueueProvider *queue = nullptr;
    };

    class Run;

    void step();
    void process();
    bool prepareForm();
    void runEnded(bool failed);
    void writeLogFile(const FormParametersProvider &form);
    void endPass(bool failed);
    void passEnded(bool failed);
    QWidget *context() const;
    void onEvent(const PortMessage &message);
    void onException(const ExceptionEvent &event);
    void showSummary(QueueProvider &queue);
    void postTask(std::function<void()> task);

    EventBus *m_bus = nullptr;
    Worker m_worker;
    QPointer<QWidget> m_context;
    bool m_hasContext = false;
    std::function<std::shared_ptr<const SimpleRunnerText>()> m_textSource;
    WorkerRunnerModel m_model;
    std::function<void(const QString &)> m_toastHandler;
    std::function<void(bool)> m_passEndedHandler;
    QVChangeNotifier m_passChanges;
    std::vector<EventBus::Subscription> m_subscriptions;
    // The context of what the controller schedules on the event loop (the ports' grace timers,
    // the end of a pass): it goes with the controller, and so does all of that.
    std::unique_ptr<QObject> m_lifetime;
    ReceivePort m_tasks;
    Pass m_pass = Pass::Idle;
    Target m_target;
    // A Start while the pass writes its last log file: it runs once the pass has ended.
    std::optional<Target> m_startAfterPass;
    // The runs whose port is still open: the one under way, completed ones for a grace period
    // and failed ones until the controller goes. A run's port closes, and its outcome is dropped,
    // when it goes.
    std::vector<std::shared_ptr<Run>> m_runs;
    // The last log file asked for; a pass ends once it is written.
    QVCompletion m_logWritten;
};

} // namespace qv
