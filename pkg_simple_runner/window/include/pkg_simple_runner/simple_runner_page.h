#pragma once

#include <pkg_simple_runner/busy_provider.h>
#include <pkg_simple_runner/event_bus.h>
#include <pkg_simple_runner/form_parameters_provider.h>
#include <pkg_simple_runner/shell_mail.h>
#include <pkg_simple_runner/simple_runner_page_model.h>
#include <pkg_simple_runner/worker_runner_controller.h>

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace qv {

class WorkerRunnerView;
class WorkerProgress;

// Builders an application may hand in for the app bar's first action and the footer's last
// element; start-up's give empty boxes.
struct HeaderWidgetsBuilder
{
    std::function<QWidget *(QWidget *context)> builder;
};

struct FooterWidgetsBuilder
{
    std::function<QWidget *(QWidget *context)> builder;
};

// The application's icon in the app bar: a circle in the colour of the title's first part
// inside a thin white ring, with the application icon in black or white, whichever contrasts
// most.
class HeaderIcon : public QWidget
{
public:
    explicit HeaderIcon(QString title, QWidget *parent = nullptr);

    // The text before the first " - ", else before the first blank, else the whole title.
    static QString firstPart(const QString &title);

    static QColor colorOf(const QString &title);

    QSize sizeHint() const override { return QSize(32, 32); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
};

// The footer's feedback button: the bug icon under the tooltip "Feedback"; it opens the
// feedback overlay, whose submission goes out as the feedback mail.
class FeedbackButton : public QWidget
{
public:
    FeedbackButton(std::shared_ptr<ShellMail> mail, QWidget *parent = nullptr);

    // The button's action.
    void open();

private:
    std::shared_ptr<ShellMail> m_mail;
};

// The runner page: the app bar with the application's icon, title, language picker and
// dark-mode switch; the application's form; the run panel; the progress box while a run is
// under way; and the footer. It makes its run controller and page model once, for its whole
// life, and keeps the busy flag in step with the run's busy and ready events. It looks the
// root values up from `parent`, which must stand below the root providers.
class SimpleRunnerPage : public QWidget
{
    Q_OBJECT

public:
    SimpleRunnerPage(const QString &title, QWidget *form,
        std::shared_ptr<FormParametersProvider> formParameters, std::shared_ptr<ShellMail> mail,
        QWidget *parent);
    ~SimpleRunnerPage() override;

    WorkerRunnerController &controller() const { return *m_controller; }

    WorkerRunnerView *runPanel() const { return m_runPanel; }

    WorkerProgress *progress() const { return m_progress; }

    QWidget *localePicker() const { return m_localePicker; }

    const std::shared_ptr<SimpleRunnerPageModel> &pageModel() const { return m_pageModel; }

private:
    void onBusy();
    void onReady();
    void rebuildLocalePicker();

    std::shared_ptr<BusyProvider> m_busy;
    std::shared_ptr<SimpleRunnerPageModel> m_pageModel;
    std::unique_ptr<WorkerRunnerController> m_controller;
    std::vector<EventBus::Subscription> m_subscriptions;
    QVChangeNotifier::ListenerId m_busyListener = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    WorkerRunnerView *m_runPanel = nullptr;
    WorkerProgress *m_progress = nullptr;
    QPointer<QWidget> m_localePicker;
    QWidget *m_pickerSlot = nullptr;
};

} // namespace qv
