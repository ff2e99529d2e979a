/*
 * Starts the application's window in this process and runs the event loop by polling until a
 * condition holds. start() writes process-wide settings before it creates the window, and
 * reachRunnerPage() then waits through waitFor(). tearDown() resets the file dialog and the office
 * profile, but leaves the preferences location and values as start() set them.
 */
#include <korv_briefing_window_support/briefing_window.h>
#include <pkg_core/qv_microtask_queue.h>
#include <pkg_core_ui/qv_preferences.h>
#include <pkg_local_services/qv_spreadsheet_service.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QUrl>

namespace qv::briefing_window {

std::optional<QString> QueuedDialog::openFile(const QVFileTypeGroup &, const QString &)
{
    // With nothing queued the opening yields no path; dequeuing from an empty QQueue is not
    // allowed.
    if (answers.isEmpty()) {
        return std::nullopt;
    }
    return answers.dequeue();
}

bool waitFor(const std::function<bool()> &done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        // The deadline is checked after the condition, so a condition that already holds succeeds
        // even with `ms` 0.
        if (deadline.hasExpired()) {
            return false;
        }
        MicrotaskQueue::current().drain();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

std::unique_ptr<ShellWindow> start(const Setup &setup, const std::shared_ptr<QueuedDialog> &dialog)
{
    QDir().mkpath(setup.folder);
    // The location comes first, so that the values set below land in the caller's folder.
    QVPreferences::setLocation(setup.folder + QStringLiteral("/preferences.ini"));
    QVPreferences::set(QStringLiteral("userlocale"), setup.locale);
    if (!setup.themeMode.isEmpty()) {
        QVPreferences::set(QStringLiteral("theme.mode"), setup.themeMode);
    }
    QVFilePicker::setDialog(dialog);
    // A private profile: another office suite running at the same time with a shared profile
    // would take the conversion over and return before the file is written.
    SpreadsheetService::setUserInstallation(
        QUrl::fromLocalFile(setup.folder + QStringLiteral("/office-profile")).toString());
    // The pointer is copied out of `setup`, so the callback keeps no reference to the caller's
    // struct.
    QVManualTimerSource *timers = setup.timers;
    return std::unique_ptr<ShellWindow>(
        startKorvBriefingToVyrBriefing([timers](SimpleRunnerOptions &options) {
            MailSettings mail;
            mail.host = QStringLiteral("127.0.0.1");
            mail.port = 9;
            options.mailSettings = mail;
            if (timers) {
                options.timerSource = timers;
            }
        }));
}

SimpleRunnerPage *reachRunnerPage(ShellWindow &window, QVManualTimerSource *timers, int ms)
{
    // `ms` bounds each of the two waits separately: with a manual clock and 60000, the call can
    // take about two minutes.
    if (timers) {
        if (!waitFor([&] { return timers->activeCount() > 0; }, ms)) {
            return nullptr;
        }
        timers->advance(1000);
    }
    if (!waitFor([&] { return window.app() && window.app()->runnerPage(); }, ms)) {
        return nullptr;
    }
    return window.app()->runnerPage();
}

void tearDown()
{
    QVFilePicker::setDialog(nullptr);
    SpreadsheetService::setUserInstallation({});
}

} // namespace qv::briefing_window
