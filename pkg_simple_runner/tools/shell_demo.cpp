// A small application of the shell for trying the window by hand and for checking that it ends
// cleanly: its job waits the given seconds per task (as the office suite would) and cannot be
// aborted. Options: --close-after <ms> closes the window itself; --run <seconds> queues one task
// of that length and starts it.

#include <pkg_core/qv_microtask_application.h>
#include <pkg_simple_runner/form_parameters_provider.h>
#include <pkg_simple_runner/my_form_is_valid_provider.h>
#include <pkg_simple_runner/simple_runner.h>
#include <pkg_simple_runner/simple_runner_page.h>
#include <pkg_simple_runner/worker_parameters.h>
#include <pkg_simple_runner/worker_runner_view.h>

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>

#include <chrono>
#include <thread>

namespace {

using namespace qv;

class DemoForm : public FormParametersProvider
{
public:
    // Needs no copying here: copy() in the base class carries the file over through toJson() and
    // fromJson().
    std::unique_ptr<FormParametersProvider> create() const override
    {
        return std::make_unique<DemoForm>();
    }

    // A form counts as valid as soon as a path is set; whether the file exists is not checked.
    // With a null context the result is only returned, not stored.
    bool doValidate(QWidget *context) override
    {
        const bool valid = file().has_value();
        if (context) {
            QVProvider<MyFormIsValidProvider>::of(context)->setValid(valid);
        }
        return valid;
    }
};

class DemoParameters : public WorkerParameters
{
public:
    DemoParameters(const WorkerParameters &base, int seconds)
        : WorkerParameters(base)
        , m_seconds(seconds)
    { }

    // Copies the whole object, so m_seconds survives and the clone still passes the cast in
    // demoJob.
    std::unique_ptr<WorkerParameters> clone() const override
    {
        return std::make_unique<DemoParameters>(*this);
    }

    int m_seconds;
};

// Task length in seconds. The worker's factory reads it at each call, so a value set later applies
// to parameters built after that.
int g_seconds = 2;

void demoJob(const WorkerParameters &parameters)
{
    // Throws std::bad_cast for parameters that did not come from the factory in main.
    const auto &p = dynamic_cast<const DemoParameters &>(parameters);
    // With m_seconds 3 this sends "Row: 1" to "Row: 3" and takes about three seconds; zero or less
    // sends nothing.
    for (int i = 1; i <= p.m_seconds; ++i) {
        p.sendPort().send(QStringLiteral("Row: %1").arg(i));
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
}

} // namespace

int main(int argc, char **argv)
{
    qv::QVMicrotaskApplication<QApplication> app(argc, argv);
    const QStringList arguments = app.arguments();
    int closeAfter = -1;
    int run = -1;
    // The bound leaves room for a value, so an option given as the last argument is ignored. Text
    // that is no number becomes 0: that closes the window at once for --close-after but starts no
    // run for --run.
    for (int i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == QStringLiteral("--close-after")) {
            closeAfter = arguments[i + 1].toInt();
        } else if (arguments[i] == QStringLiteral("--run")) {
            run = arguments[i + 1].toInt();
        }
    }
    if (run > 0) {
        g_seconds = run;
    }
    auto form = std::make_shared<DemoForm>();
    SimpleRunnerOptions options;
    options.title = QStringLiteral("DEMO - the job-runner shell");
    options.form = [] { return new QLabel(QStringLiteral("A demo form")); };
    options.worker =
        Worker { &demoJob, [](QWidget *, FormParametersProvider &, const WorkerParameters &base) {
                    return std::make_unique<DemoParameters>(base, g_seconds);
                } };
    options.feedbackData = { QStringLiteral("no-reply@example.invalid"),
        QStringLiteral("feedback@example.invalid"), {} };
    ShellWindow *window = simpleRunner<DemoForm>(form, options);
    if (run > 0) {
        QObject::connect(window->app(), &SimpleRunnerApp::readyChanged, window, [window, form] {
            SimpleRunnerPage *page = window->app()->runnerPage();
            form->setFile(QStringLiteral("/tmp/demo-task.xlsx"));
            // Must follow setFile, since validity depends on the file, and precede the click,
            // since click() does nothing on a disabled button.
            form->doValidate(page);
            page->runPanel()->refresh();
            page->runPanel()->addButton()->click();
            // Start is pressed a turn of the event loop later, after the click on the add button
            // has been handled; the timer is dropped if the page is gone by then.
            QTimer::singleShot(0, page, [page] {
                page->runPanel()->refresh();
                page->runPanel()->startButton()->click();
            });
        });
    }
    if (closeAfter >= 0) {
        QTimer::singleShot(closeAfter, window, [window] { window->close(); });
    }
    QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);
    const int code = runShell(app);
    // The window must go while app still exists, as widgets may not outlive the QApplication.
    delete window;
    return code;
}
