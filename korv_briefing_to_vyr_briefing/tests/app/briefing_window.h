#pragma once

// The application's window as main() starts it, in this process, with the office suite for
// real: the set-up that the end-to-end test, the screens tool and the window benchmark share.
// The preferences live in a folder of the caller's, a stand-in answers the file dialog, mails
// go nowhere and the office suite gets a private profile.

#include <korv_briefing_to_vyr_briefing/korv_briefing_to_vyr_briefing_app.h>
#include <pkg_core/qv_microtask_queue.h>
#include <pkg_core_ui/qv_file_picker.h>
#include <pkg_core_ui/qv_preferences.h>
#include <pkg_local_services/qv_spreadsheet_service.h>
#include <pkg_rate_limit/qv_timer_source.h>
#include <pkg_simple_runner/simple_runner_page.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QQueue>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace qv::briefing_window {

// The file-open dialog's stand-in: answers each opening with the next queued path.
class QueuedDialog : public QVFileOpenDialog
{
public:
    std::optional<QString> openFile(const QVFileTypeGroup &, const QString &) override
    {
        if (answers.isEmpty()) {
            return std::nullopt;
        }
        return answers.dequeue();
    }

    QQueue<QString> answers;
};

// Runs the event loop and the microtasks until `done` holds or `ms` have passed; answers
// whether it holds.
inline bool waitFor(const std::function<bool()> &done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        MicrotaskQueue::current().drain();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

struct Setup
{
    QString folder; // the preferences file and the office profile go here
    QString locale = QStringLiteral("en_US");
    QString themeMode; // "light" or "dark"; empty leaves the stored mode alone
    QVManualTimerSource *timers = nullptr; // the shell's clock; nullptr keeps the real one
};

// Sets the preferences, the dialog and the office profile up and starts the window, which shows
// the waiting page (or the failed screen when a tool is missing).
inline std::unique_ptr<ShellWindow> start(
    const Setup &setup, const std::shared_ptr<QueuedDialog> &dialog)
{
    QDir().mkpath(setup.folder);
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

// Waits until the waiting page has made way for the runner page (moving the manual clock past
// its second, when there is one); answers the page, or nullptr when it did not come.
inline SimpleRunnerPage *reachRunnerPage(
    ShellWindow &window, QVManualTimerSource *timers, int ms = 30000)
{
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

// Undoes what start() set up; call once the window has gone.
inline void tearDown()
{
    QVFilePicker::setDialog(nullptr);
    SpreadsheetService::setUserInstallation({});
}

} // namespace qv::briefing_window
