#pragma once

#include <pkg_simple_runner/busy_provider.h>
#include <pkg_simple_runner/form_parameters_provider.h>
#include <pkg_simple_runner/my_form_is_valid_provider.h>
#include <pkg_simple_runner/queue_list_view.h>
#include <pkg_simple_runner/queue_provider.h>
#include <pkg_simple_runner/simple_runner_text.h>
#include <pkg_simple_runner/worker_runner_controller.h>
#include <pkg_widgets/qv_filled_button.h>

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QHBoxLayout;

namespace qv {

class QVLogViewer;

// The run panel: the log of the run or of the last pass, and the task bar with the crumb row,
// the task counter and the abort, start, queue and add buttons. Made once by the runner page;
// it listens to the form, the flags, the queue and the controller's model and updates in place.
class WorkerRunnerView : public QWidget
{
    Q_OBJECT

public:
    struct Models
    {
        std::shared_ptr<FormParametersProvider> form;
        std::shared_ptr<QueueProvider> queue;
        std::shared_ptr<BusyProvider> busy;
        std::shared_ptr<MyFormIsValidProvider> valid;
        // The language: the bar's labels and names are told again when it changes.
        std::shared_ptr<QVChangeNotifier> language;
    };

    WorkerRunnerView(WorkerRunnerController &controller, Models models, QWidget *parent = nullptr);
    ~WorkerRunnerView() override;

    // Brings the task bar in line with the models now (it does so by itself a turn after any
    // of them notified).
    void refresh();

    // The parts, for tests and the gallery (nullptr when not shown).
    QVLogViewer *logViewer() const { return m_log; }

    QLabel *crumbRow() const { return m_crumbs; }

    QLabel *counter() const { return m_counter; }

    QVFilledButton *abortButton() const { return m_abort; }

    QVFilledButton *startButton() const { return m_start; }

    QVFilledButton *queueButton() const { return m_queueButton; }

    QVFilledButton *addButton() const { return m_add; }

    QueueListView *queueList() const { return m_queueList; }

    // The queue button's action: opens the queue list above it.
    void openQueueList();

    static const QString kQueueListTag;
    static const QString kQueueButtonTag;

protected:
    bool event(QEvent *event) override;

private:
    void scheduleRefresh();
    QVFilledButton *makeButton(std::function<QString()> label, QColor color,
        std::function<void()> onPressed, bool disabled);
    void replaceButton(QPointer<QVFilledButton> &slot, int index, bool disabled,
        std::function<QString()> label, QColor color, std::function<void()> onPressed);
    void settleFocus(QWidget *had, bool hadInBar, bool ringed, bool parked);
    QWidget *focusWhileRunning() const;
    QWidget *focusAfterPass() const;
    void moveFocus(QWidget *target, bool ringed);

    WorkerRunnerController &m_controller;
    Models m_models;
    std::vector<std::pair<QVChangeNotifier *, QVChangeNotifier::ListenerId>> m_listeners;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_refreshQueued = false;
    QWidget *m_logArea = nullptr;
    QWidget *m_bar = nullptr;
    QHBoxLayout *m_barLayout = nullptr;
    QVLogViewer *m_log = nullptr;
    QPointer<QLabel> m_crumbs;
    QPointer<QLabel> m_counter;
    QPointer<QVFilledButton> m_abort;
    QPointer<QVFilledButton> m_start;
    QPointer<QVFilledButton> m_queueButton;
    QPointer<QWidget> m_queueAnchor;
    QPointer<QVFilledButton> m_add;
    QPointer<QueueListView> m_queueList;
    // Where this panel put the keyboard when the control that had it went from the bar, and
    // the control to give it back to once the pass is over; both forgotten as soon as the user
    // takes the keyboard elsewhere.
    QPointer<QWidget> m_focusParked;
    QPointer<QWidget> m_focusReturn;
};

} // namespace qv
