/*
 * Puts together the values the job-runner shell needs and starts it with them. Both options() and
 * the start function build through optionsWith, so title, form, worker and mail data come from one
 * place. The start function also makes the form-parameters provider and lets its caller alter the
 * values just before the hand-over.
 */
#include <korv_briefing_to_vyr_briefing/korv_briefing_to_vyr_briefing_app.h>
#include <korv_briefing_to_vyr_briefing/korv_briefing_to_vyr_briefing_callbacks.h>
#include <korv_briefing_to_vyr_briefing/korv_briefing_to_vyr_briefing_form.h>
#include <korv_briefing_to_vyr_briefing/korv_briefing_to_vyr_briefing_text.h>

namespace qv {

namespace korv_briefing_to_vyr_briefing {

QString title()
{
    return QStringLiteral("KORV - briefing omzetten naar VYR briefing");
}

QVBuildVersion buildVersion()
{
    return QVBuildVersion(QStringLiteral("korv_briefing_to_vyr_briefing"),
        QStringLiteral("Build 2026-09-29 - 04:21:08"), QStringLiteral("Revision 49193"),
        QStringLiteral("Version 0.0.15"));
}

FeedbackData feedbackData()
{
    return FeedbackData { QStringLiteral("no-reply@quarnvelmstad.nl"),
        QStringLiteral("support@quarnvelmstad.nl"),
        { QStringLiteral("development@quarnvelmstad.nl"),
            QStringLiteral("projects@quarnvelmstad.nl") } };
}

QList<LocalService> localServices()
{
    return { LocalService::spreadsheet };
}

namespace {

// The application's text delegates, provided around its own views ahead of the shell's texts.
using TextDelegates = QList<std::shared_ptr<const KorvBriefingToVyrBriefingTextDelegate>>;

// Each pass wraps the result of the previous one, so the first delegate sits closest to the view
// and the last is outermost. An empty list returns the view itself.
QWidget *withTexts(const TextDelegates &delegates, QWidget *view)
{
    for (const auto &delegate : delegates) {
        view = new QVProvider<KorvBriefingToVyrBriefingTextDelegate>({ .child = view,
            .create =
                [delegate](QWidget *) {
                    // Only the pointer type changes here: the delegates are created const, so
                    // nothing may write through this pointer. The delegate's methods are all
                    // const.
                    return std::const_pointer_cast<KorvBriefingToVyrBriefingTextDelegate>(delegate);
                },
            .onCreated = {},
            .disposeValue = false });
    }
    return view;
}

SimpleRunnerOptions optionsWith(const TextDelegates &delegates, QList<LocalService> services)
{
    SimpleRunnerOptions result;
    result.localServices = std::move(services);
    result.title = title();
    // A factory, not a widget: each call builds a new form. The captured copy of the list keeps
    // the delegates alive after this function returns.
    result.form = [delegates] { return withTexts(delegates, new KorvBriefingToVyrBriefingForm); };
    result.worker = korvBriefingToVyrBriefingWorker();
    result.feedbackData = feedbackData();
    result.buildVersion = buildVersion();
    result.sqlApplicationPort = SqlApplicationPorts::example;
    return result;
}

} // namespace

SimpleRunnerOptions options()
{
    return optionsWith(
        { std::make_shared<const KorvBriefingToVyrBriefingTextDelegate>() }, localServices());
}

} // namespace korv_briefing_to_vyr_briefing

ShellWindow *startKorvBriefingToVyrBriefing(std::function<void(SimpleRunnerOptions &)> adjust)
{
    using namespace korv_briefing_to_vyr_briefing;
    // 1. the delegates, 2. the required tools, 3. the one form of the process, 4. the shell.
    const TextDelegates delegates {
        std::make_shared<const KorvBriefingToVyrBriefingTextDelegate>()
    };
    // This list is separate from localServices(), which only options() uses; a change to the
    // required tools must be made in both.
    QList<LocalService> services { LocalService::spreadsheet };
    auto form = std::make_shared<KorvBriefingToVyrBriefingFormParametersProvider>();
    SimpleRunnerOptions values = optionsWith(delegates, std::move(services));
    // Runs after all values are set, so its changes win. Calling an empty std::function would
    // throw, hence the test.
    if (adjust) {
        adjust(values);
    }
    return simpleRunner<KorvBriefingToVyrBriefingFormParametersProvider>(
        std::move(form), std::move(values));
}

} // namespace qv
