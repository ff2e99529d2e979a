#pragma once

#include <pkg_core/qv_build_version.h>
#include <pkg_local_services/qv_local_service.h>
#include <pkg_rate_limit/qv_timer_source.h>
#include <pkg_simple_runner/feedback_data.h>
#include <pkg_simple_runner/form_parameters_provider.h>
#include <pkg_simple_runner/mail_sender.h>
#include <pkg_simple_runner/worker.h>
#include <pkg_sql_socket_connection/qv_sql_application_ports.h>
#include <pkg_state_management/qv_provider.h>

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QApplication;
class QStackedWidget;

namespace qv {

class NoticeArea;
class QVThemeScope;
class ToastArea;
class ShellMail;
class SqlQueryService;
class SimpleRunnerPage;

// What makes an application of the shell.
struct SimpleRunnerOptions
{
    QList<LocalService> localServices;
    QString title;
    std::function<QWidget *()> form; // the application's form, made when the runner page is
    Worker worker;
    FeedbackData feedbackData;
    QVBuildVersion buildVersion = QVBuildVersion::fallback();
    SqlApplicationPorts sqlApplicationPort = SqlApplicationPorts::example;
    // Where the mails go; from app_qv.env or the environment when absent.
    std::optional<MailSettings> mailSettings;
    // Where the shell's delays come from (the waiting page's second, the notices' durations);
    // the system's when null. Must outlive the window.
    QVTimerSource *timerSource = nullptr;
    // The SQL socket program's service; the process-wide one when null. Must outlive the window.
    SqlQueryService *sqlQueryService = nullptr;
};

// The application view: the waiting page first, the runner page once the shell is ready, the
// feedback overlay around both and the notice and toast areas over them. Made by simpleRunner
// inside the root providers.
class SimpleRunnerApp : public QWidget
{
    Q_OBJECT

public:
    SimpleRunnerApp(const SimpleRunnerOptions &options,
        std::shared_ptr<FormParametersProvider> formParameters, std::shared_ptr<ShellMail> mail,
        QWidget *parent);
    ~SimpleRunnerApp() override;

    bool isReady() const { return m_ready; }

    // The runner page once ready, else nullptr.
    SimpleRunnerPage *runnerPage() const;

    // The theme scope of the application's pages.
    QVThemeScope *themeScope() const;

    // Replaces the waiting page by the runner page (the switch calls it once).
    void navigateTo();

    // The window closes: a pass under way is aborted, the SQL socket program stopped.
    void onWindowClose();

Q_SIGNALS:
    void readyChanged();

private:
    void startSwitch();
    void scheduleBrewHint();
    void showBrewHintLater();
    void applyThemes();
    QVTimerSource &timers() const;
    SqlQueryService &sqlQueryService() const;
    // Whether the application needs the SQL socket program and its tool is present.
    bool usesSqlQueryService() const;

    SimpleRunnerOptions m_options;
    std::shared_ptr<FormParametersProvider> m_formParameters;
    std::shared_ptr<ShellMail> m_mail;
    QWidget *m_themeScope = nullptr;
    QWidget *m_feedback = nullptr;
    QStackedWidget *m_navigator = nullptr;
    QPointer<SimpleRunnerPage> m_runnerPage;
    bool m_ready = false;
    std::vector<std::pair<std::weak_ptr<QVChangeNotifier>, quint64>> m_listeners;
};

// The window of the shell: the application (or the failed-application screen) with the notice
// and toast areas over it.
class ShellWindow : public QWidget
{
    Q_OBJECT

public:
    explicit ShellWindow(const QString &title, QVTimerSource *timers = nullptr);

    NoticeArea *notices() const { return m_notices; }

    ToastArea *toasts() const { return m_toasts; }

    QWidget *root() const { return m_root; }

    SimpleRunnerApp *app() const;

    // Puts the application's root in place (done once by start-up).
    void setRoot(QWidget *root);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    NoticeArea *m_notices = nullptr;
    ToastArea *m_toasts = nullptr;
    QWidget *m_root = nullptr;
};

namespace detail {

using FormLink = std::function<QVProviderLink(std::shared_ptr<FormParametersProvider>)>;

ShellWindow *startShell(
    SimpleRunnerOptions options, std::shared_ptr<FormParametersProvider> form, FormLink link);

} // namespace detail

// Starts the application in a new window, shown: the error hook, the colour tables, silent
// logging, the licence entry, the window's options, the check of the required tools, then the
// root providers around the application view, or the failed-application screen when a tool is
// missing. Throws what the tool check throws apart from a missing tool.
template <class T>
ShellWindow *simpleRunner(std::shared_ptr<T> formParameters, SimpleRunnerOptions options)
{
    return detail::startShell(
        std::move(options), formParameters, [](std::shared_ptr<FormParametersProvider> form) {
            return QVProvider<T>::link({ .child = nullptr,
                .create = [form](QWidget *) { return std::static_pointer_cast<T>(form); },
                .onCreated = {},
                .disposeValue = false });
        });
}

// Runs the window's event loop; once the window has closed, waits a bounded time for a job
// still under way and exits without it when it does not end (the office suite may hold it).
int runShell(QApplication &application);

} // namespace qv
