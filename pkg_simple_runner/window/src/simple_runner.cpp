#include "close_on_signal_p.h"

#include <pkg_application_scaffold/qv_app_bar.h>
#include <pkg_application_scaffold/qv_scaffold.h>
#include <pkg_application_scaffold/qv_scaffold_model.h>
#include <pkg_colors/qv_color_table.h>
#include <pkg_core/qv_exceptions.h>
#include <pkg_core/qv_logger.h>
#include <pkg_core/qv_logging_setup.h>
#include <pkg_core/qv_microtask_application.h>
#include <pkg_core/qv_microtask_queue.h>
#include <pkg_core_ui/qv_application.h>
#include <pkg_core_ui/qv_navigator_key.h>
#include <pkg_core_ui/qv_preferences.h>
#include <pkg_dark_mode/qv_dark_mode_model.h>
#include <pkg_local_services/qv_brew_service.h>
#include <pkg_local_services/qv_cpu_architecture_service.h>
#include <pkg_local_services/qv_local_service_not_present_exception.h>
#include <pkg_local_services/qv_local_services.h>
#include <pkg_local_services/qv_sql_query_service.h>
#include <pkg_locale/qv_locale_model.h>
#include <pkg_manifest/qv_installer_type.h>
#include <pkg_simple_runner/background_worker.h>
#include <pkg_simple_runner/busy_provider.h>
#include <pkg_simple_runner/can_forward_to_provider.h>
#include <pkg_simple_runner/error_hook.h>
#include <pkg_simple_runner/event_bus.h>
#include <pkg_simple_runner/footer_provider.h>
#include <pkg_simple_runner/header_provider.h>
#include <pkg_simple_runner/my_form_is_valid_provider.h>
#include <pkg_simple_runner/qt_translations.h>
#include <pkg_simple_runner/queue_provider.h>
#include <pkg_simple_runner/shell_mail.h>
#include <pkg_simple_runner/shell_overlays.h>
#include <pkg_simple_runner/simple_runner.h>
#include <pkg_simple_runner/simple_runner_page.h>
#include <pkg_simple_runner/simple_runner_text.h>
#include <pkg_simple_runner/worker_runner_view.h>
#include <pkg_state_management/qv_multi_provider.h>
#include <pkg_themes/qv_theme_model.h>
#include <pkg_themes/qv_theme_scope.h>
#include <pkg_widgets/qv_about.h>
#include <pkg_widgets/qv_animations.h>
#include <pkg_widgets/qv_custom_scroll_behavior.h>
#include <pkg_widgets/qv_failed_application.h>
#include <tp_feedback/feedback_overlay.h>

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace qv {

namespace {

const QColor kNoticeRed(0xDC, 0x35, 0x45);

// The application interface over the preferences.
class ApplicationImpl : public IApplication
{
public:
    QString getCookie(const QString &key) override
    {
        return QVPreferences::getString(key).value_or(QString());
    }

    void setCookie(const QString &key, const QString &value) override
    {
        QVPreferences::set(key, value);
    }
};

// The installer choice asks the machine's processor through the service.
class ServiceArchitectureProbe : public QVArchitectureProbe
{
public:
    bool isPresent() override { return CpuArchitectureService::instance().isPresent(); }

    bool isArm64() override
    {
        return CpuArchitectureService::instance().getCpuArchitecture() == CpuArchitecture::arm64;
    }
};

using Routes = std::map<QString, std::function<QWidget *(QWidget *context)>>;

// The waiting page: the app bar with the icon and the title, the falling blocks in the middle.
QWidget *emptyPage(const QString &title)
{
    auto *titleRow = new QWidget;
    auto *row = new QHBoxLayout(titleRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new HeaderIcon(title));
    row->addWidget(new QLabel(title), 1);
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->addWidget(new QVTetrisAnimation, 0, Qt::AlignCenter);
    return new QVScaffold(new QVAppBar(titleRow), body);
}

void writeLine(const QString &line)
{
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

// The feedback overlay's light look: the brand's light colour scheme (its dark look is the
// overlay's own dark preset).
FeedbackThemeData lightFeedbackTheme(const QVThemeModel &themes)
{
    return FeedbackThemeData(
        { .colorScheme = FeedbackColorScheme::fromKit(
              themes.themes().at(QVTheme::QuarnVelmstad).light->colorScheme) });
}

std::shared_ptr<ShellMail> &processMail()
{
    static std::shared_ptr<ShellMail> mail;
    return mail;
}

} // namespace

SimpleRunnerApp::SimpleRunnerApp(const SimpleRunnerOptions &options,
    std::shared_ptr<FormParametersProvider> formParameters, std::shared_ptr<ShellMail> mail,
    QWidget *parent)
    : QWidget(parent)
    , m_options(options)
    , m_formParameters(std::move(formParameters))
    , m_mail(std::move(mail))
{
    // Lists scroll when dragged with the mouse; drags that mean something else keep it.
    QVCustomScrollBehavior::install();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const auto themes = QVProvider<QVThemeModel>::of(this);
    const auto darkMode = QVProvider<QVDarkModeModel>::of(this);
    auto *scope = new QVThemeScope(themes->light(), themes->dark(), darkMode->themeMode());
    m_themeScope = scope;
    m_navigator = new QStackedWidget;
    scope->setChild(m_navigator);
    FeedbackOverlayOptions feedback;
    feedback.child = scope;
    feedback.lightFeedbackTheme = lightFeedbackTheme(*themes);
    feedback.feedbackThemeMode = darkMode->themeMode() == QVThemeMode::dark
        ? FeedbackThemeMode::dark
        : FeedbackThemeMode::light;
    auto *overlay = new FeedbackOverlay(std::move(feedback), this);
    m_feedback = overlay;
    layout->addWidget(overlay);
    navigatorKey().attach(m_navigator);
    // The stored language is read through the navigator, which stands in the tree only now:
    // the locale model decides again.
    QVProvider<QVLocaleModel>::of(this)->initLocale();
    // The pages are made once the navigator stands in the tree, below the root providers.
    m_navigator->addWidget(emptyPage(m_options.title));

    // The view follows the dark-mode, theme and locale models.
    const auto follow = [this](const std::shared_ptr<QVChangeNotifier> &model) {
        m_listeners.emplace_back(model, model->addListener([this] { applyThemes(); }));
    };
    follow(darkMode);
    follow(themes);
    follow(QVProvider<QVLocaleModel>::of(this));

    // Until ready, texts are English.
    scheduleBrewHint();
    QTimer::singleShot(0, this, [this] { startSwitch(); });
}

SimpleRunnerApp::~SimpleRunnerApp()
{
    for (const auto &[model, id] : m_listeners) {
        if (const auto live = model.lock()) {
            live->removeListener(id);
        }
    }
}

void SimpleRunnerApp::applyThemes()
{
    // The kit's controls take their language from the widget locale: English until ready, then
    // the chosen one. The pages stand inside the feedback overlay's scene, below a root of their
    // own that a locale set here does not reach.
    const QLocale locale = m_ready ? QVProvider<QVLocaleModel>::of(this)->localeObject()
                                   : QLocale(QLocale::English, QLocale::UnitedStates);
    for (QWidget *widget : { static_cast<QWidget *>(this), m_themeScope }) {
        if (widget->locale() != locale || !widget->testAttribute(Qt::WA_SetLocale)) {
            widget->setLocale(locale);
        }
    }
    // Qt's own dialogs (the file dialog) speak the same language.
    useQtTranslations(locale);
    const auto themes = QVProvider<QVThemeModel>::of(this);
    const auto darkMode = QVProvider<QVDarkModeModel>::of(this);
    auto *scope = static_cast<QVThemeScope *>(m_themeScope);
    scope->setThemes(themes->light(), themes->dark(), darkMode->themeMode());
    auto *overlay = static_cast<FeedbackOverlay *>(m_feedback);
    if (overlay->options().lightFeedbackTheme != lightFeedbackTheme(*themes)) {
        overlay->setFeedbackThemes(lightFeedbackTheme(*themes), FeedbackThemeData::dark());
    }
    overlay->setFeedbackThemeMode(darkMode->themeMode() == QVThemeMode::dark
            ? FeedbackThemeMode::dark
            : FeedbackThemeMode::light);
}

void SimpleRunnerApp::scheduleBrewHint()
{
    // The package manager is absent on most machines but the maker's: its check may raise, and
    // then there is simply no hint. Its answer may take long, or never come: the window does
    // not wait for it, and past the service's time limit there is no hint.
    QPointer<SimpleRunnerApp> self = this;
    try {
        auto &brew = BrewService::instance();
        if (!brew.isPresent()) {
            return;
        }
        brew.checkOutdatedFormulae(
            this,
            [self](bool outdated) {
                if (self && outdated) {
                    self->showBrewHintLater();
                }
            },
            [self](int milliseconds, std::function<void()> then) {
                if (self) {
                    self->timers().start(milliseconds, std::move(then));
                }
            });
    } catch (...) { }
}

void SimpleRunnerApp::showBrewHintLater()
{
    QPointer<SimpleRunnerApp> self = this;
    timers().start(1000, [self] {
        if (!self) {
            return;
        }
        if (auto *notices = NoticeArea::of(self)) {
            notices->clear();
            notices->show(SimpleRunnerTextEn().brewOutdated(), 5, kNoticeRed);
        }
    });
}

SimpleRunnerPage *SimpleRunnerApp::runnerPage() const
{
    return m_runnerPage;
}

QVTimerSource &SimpleRunnerApp::timers() const
{
    return m_options.timerSource ? *m_options.timerSource : QVTimerSource::system();
}

SqlQueryService &SimpleRunnerApp::sqlQueryService() const
{
    return m_options.sqlQueryService ? *m_options.sqlQueryService : SqlQueryService::instance();
}

bool SimpleRunnerApp::usesSqlQueryService() const
{
    if (!m_options.localServices.contains(LocalService::sqlQuery)) {
        return false;
    }
    // The presence is checked once; a missing runtime raises on that first check only.
    try {
        return sqlQueryService().isPresent();
    } catch (...) {
        return false;
    }
}

void SimpleRunnerApp::startSwitch()
{
    QPointer<SimpleRunnerApp> self = this;
    if (!usesSqlQueryService()) {
        timers().start(1000, [self] {
            if (self) {
                self->m_ready = true;
                self->navigateTo();
            }
        });
        return;
    }
    try {
        sqlQueryService().start(m_options.sqlApplicationPort, [self](qint64 pid) {
            if (!self) {
                return;
            }
            self->m_ready = pid > 0;
            if (pid < 0) {
                self->timers().start(1000, [self] {
                    if (!self) {
                        return;
                    }
                    if (auto *notices = NoticeArea::of(self)) {
                        notices->clear();
                        notices->show(
                            SimpleRunnerTextEn().sqlConnectorNotStarted(), 99, kNoticeRed);
                    }
                });
                return;
            }
            self->navigateTo();
        });
    } catch (...) {
        // The waiting page stays; no notice.
    }
}

void SimpleRunnerApp::navigateTo()
{
    if (m_runnerPage) {
        return;
    }
    // The page is made in its language.
    applyThemes();
    const auto routes = QVProvider<Routes>::of(this);
    QWidget *page = routes->at(QStringLiteral("/runner"))(m_navigator);
    m_runnerPage = qobject_cast<SimpleRunnerPage *>(page);
    m_navigator->addWidget(page);
    QWidget *waiting = m_navigator->widget(0);
    m_navigator->setCurrentWidget(page);
    m_navigator->removeWidget(waiting);
    waiting->deleteLater();
    applyThemes();
    Q_EMIT readyChanged();
}

void SimpleRunnerApp::onWindowClose()
{
    if (m_runnerPage) {
        m_runnerPage->controller().abortForClose(*QVProvider<QueueProvider>::of(this));
    }
    // The stop goes on after the window has gone: the program has the terminate signal at once.
    if (usesSqlQueryService()) {
        try {
            sqlQueryService().stop();
        } catch (...) { }
    }
}

ShellWindow::ShellWindow(const QString &title, QVTimerSource *timers)
{
    setWindowTitle(title);
    setMinimumSize(1280, 720);
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_notices = new NoticeArea(this, timers);
    m_toasts = new ToastArea(this);
}

QVThemeScope *SimpleRunnerApp::themeScope() const
{
    return static_cast<QVThemeScope *>(m_themeScope);
}

SimpleRunnerApp *ShellWindow::app() const
{
    return m_root ? m_root->findChild<SimpleRunnerApp *>() : nullptr;
}

void ShellWindow::setRoot(QWidget *root)
{
    m_root = root;
    layout()->addWidget(root);
    m_notices->raise();
    m_toasts->raise();
}

void ShellWindow::closeEvent(QCloseEvent *event)
{
    if (auto *application = app()) {
        application->onWindowClose();
    }
    QWidget::closeEvent(event);
}

void ShellWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_notices->raise();
    m_toasts->raise();
}

namespace {

// The steps of start-up, in the order in which startShell takes them.

// The shell's mail, and the error hook that writes each error reported from now on to standard
// error and mails it to the maker.
std::shared_ptr<ShellMail> installErrorHook(const SimpleRunnerOptions &options)
{
    auto mail = std::make_shared<ShellMail>(
        std::make_shared<MailSender>(
            options.mailSettings.value_or(MailSettings::fromEnvironment())),
        options.buildVersion);
    processMail() = mail;
    setUncaughtExceptionHook(ErrorHook(
        []() -> std::optional<FeedbackData> {
            QWidget *context = navigatorKey().currentContext();
            if (!context) {
                throw Exception(QStringLiteral("No window to find the mail settings in"));
            }
            const auto data = QVProvider<FeedbackData>::maybeOf(context);
            if (!data) {
                throw Exception(QStringLiteral("Provider not found: FeedbackData"));
            }
            return *data;
        },
        mail, &writeLine));
    return mail;
}

// Silent logging: the debug printer discards its text, the loggers' records go nowhere.
void initLogging()
{
    setDebugPrinter([](const QString &) {});
    configureLogging();
}

// The licence entry that the about box shows.
void initLicense(const QString &title)
{
    QVLicenseRegistry::add(title,
        QStringLiteral("Copyright QuarnVelmstad. All rights reserved. This program is made for "
                       "its maker's customers and may be used only as agreed with them."));
}

// The window with its options, out of full-screen, maximised or minimised state; shown,
// focused and at its size.
std::unique_ptr<ShellWindow> showWindow(const SimpleRunnerOptions &options)
{
    auto window = std::make_unique<ShellWindow>(options.title, options.timerSource);
    window->setWindowState(window->windowState()
        & ~(Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized));
    window->show();
    window->activateWindow();
    window->resize(1280, 720);
    return window;
}

// The failed-application screen when a required tool is missing, else nullptr. Any other
// failure of the check is passed on.
QWidget *checkLocalServices(const SimpleRunnerOptions &options)
{
    try {
        LocalServices::require(options.localServices);
    } catch (const LocalServiceNotPresentException &missing) {
        return new QVFailedApplication(options.title, missing.message());
    }
    return nullptr;
}

// With the tools present: the installer choice asks the machine's processor, and feedback that
// an earlier run could not deliver goes out now.
void prepareServices(ShellMail &mail, const FeedbackData &feedbackData)
{
    setArchitectureProbe(std::make_shared<ServiceArchitectureProbe>());
    mail.sendKeptFeedback(feedbackData);
}

// The pages by route name: the runner page and the waiting page.
Routes makeRoutes(const SimpleRunnerOptions &options,
    const std::shared_ptr<FormParametersProvider> &form, const std::shared_ptr<ShellMail> &mail)
{
    Routes routes;
    routes[QStringLiteral("/runner")] = [options, form, mail](QWidget *context) -> QWidget * {
        return new SimpleRunnerPage(
            options.title, options.form ? options.form() : nullptr, form, mail, context);
    };
    const QString title = options.title;
    routes[QStringLiteral("/empty")] = [title](QWidget *) { return emptyPage(title); };
    return routes;
}

// The root providers, the first outermost.
std::vector<QVProviderLink> rootProviders(const SimpleRunnerOptions &options,
    const std::shared_ptr<FormParametersProvider> &form, const detail::FormLink &formLink,
    Routes routes)
{
    const auto emptyBox = [](QWidget *) { return new QWidget; };
    return {
        QVProvider<IApplication>::linkNew<ApplicationImpl>(),
        QVProvider<FeedbackData>::linkCopy(options.feedbackData),
        QVProvider<HeaderProvider>::linkNew(),
        QVProvider<FooterProvider>::linkNew(),
        QVProvider<QueueProvider>::linkNew(),
        QVProvider<BusyProvider>::linkNew(),
        QVProvider<SqlApplicationPorts>::linkCopy(options.sqlApplicationPort),
        QVProvider<QList<LocalService>>::linkCopy(options.localServices),
        QVProvider<HeaderWidgetsBuilder>::linkCopy(HeaderWidgetsBuilder { emptyBox }),
        QVProvider<FooterWidgetsBuilder>::linkCopy(FooterWidgetsBuilder { emptyBox }),
        QVProvider<MyFormIsValidProvider>::linkNew(),
        QVProvider<CanForwardToProvider>::linkNew(),
        formLink(form),
        QVProvider<QVLocaleModel>::linkNew(&QVLocaleModel::initLocale),
        QVProvider<QVScaffoldModel>::linkNew(),
        QVProvider<QVDarkModeModel>::linkNew(&QVDarkModeModel::load),
        QVProvider<QVThemeModel>::linkNew(),
        QVProvider<QVBuildVersion>::linkCopy(options.buildVersion, false),
        QVProvider<EventBus>::linkNew(),
        QVProvider<Worker>::linkCopy(options.worker),
        QVProvider<Routes>::linkCopy(std::move(routes)),
    };
}

// The root providers as the window's root, the application view innermost.
void mountApplication(ShellWindow &window, std::vector<QVProviderLink> links,
    const SimpleRunnerOptions &options, const std::shared_ptr<FormParametersProvider> &form,
    const std::shared_ptr<ShellMail> &mail)
{
    auto *root = new QWidget;
    auto *rootLayout = new QVBoxLayout(root);
    rootLayout->setContentsMargins(0, 0, 0, 0);
    window.setRoot(root);
    auto *providers = new QVMultiProvider(std::move(links), nullptr, root);
    rootLayout->addWidget(providers);
    auto *innermost = providers->providers().back();
    auto *app = new SimpleRunnerApp(options, form, mail, innermost);
    innermost->setChild(app);
    // The notices stand beside the application, outside its theme scope.
    window.notices()->followTheme(app->themeScope());
}

} // namespace

namespace detail {

ShellWindow *startShell(
    SimpleRunnerOptions options, std::shared_ptr<FormParametersProvider> form, FormLink link)
{
    const auto mail = installErrorHook(options);
    // A terminate signal from now on quits, and once the window is there closes it, in the
    // event loop: never the end of the process in the middle of a conversion.
    closeOnSignal(nullptr);
    colorsInit();
    initLogging();
    initLicense(options.title);
    auto window = showWindow(options);
    closeOnSignal(window.get());
    if (QWidget *failed = checkLocalServices(options)) {
        window->setRoot(failed);
        return window.release();
    }
    // Past the tool check the window is the caller's, also when a later step throws.
    ShellWindow *shell = window.release();
    prepareServices(*mail, options.feedbackData);
    auto providers = rootProviders(options, form, link, makeRoutes(options, form, mail));
    mountApplication(*shell, std::move(providers), options, form, mail);
    return shell;
}

} // namespace detail

int runShell(QApplication &application)
{
    const int code = application.exec();
    // A job that does not end soon has the programs it waits for (the office suite) stopped;
    // one that does not end even then is left behind: its files are written aside and moved in
    // only when whole, and its input is never changed.
    if (!BackgroundWorker::instance().finishForExit()) {
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(code);
    }
    return code;
}

} // namespace qv
