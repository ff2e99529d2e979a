#pragma once

// The application's window as main() starts it, in this process, with the office suite for
// real: the set-up that the end-to-end tests, the screens tool and the window benchmark share.
// The preferences live in a folder of the caller's, a stand-in answers the file dialog, mails
// go nowhere and the office suite gets a private profile.

#include <korv_briefing_to_vyr_briefing/korv_briefing_to_vyr_briefing_app.h>
#include <pkg_core_ui/qv_file_picker.h>
#include <pkg_local_services/qv_spreadsheet_service.h>
#include <pkg_rate_limit/qv_timer_source.h>
#include <pkg_simple_runner/simple_runner_page.h>

#include <QQueue>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace qv::briefing_window {

// The file-open dialog's stand-in: answers each opening with the next queued path.
class QueuedDialog : public QVFileOpenDialog
{
public:
    std::optional<QString> openFile(const QVFileTypeGroup &, const QString &) override;

    QQueue<QString> answers;
};

// Runs the event loop and the microtasks until `done` holds or `ms` have passed; answers
// whether it holds.
bool waitFor(const std::function<bool()> &done, int ms);

// How long a test waits for a pass that has the office suite convert workbooks: the suite's own
// limit for a conversion. A loaded machine can take minutes where a quiet one takes seconds, and
// the wait ends as soon as the pass does.
inline constexpr int kOfficePassWaitMs =
    static_cast<int>(std::chrono::milliseconds(SpreadsheetService::kConversionTimeLimit).count());

struct Setup
{
    QString folder; // the preferences file and the office profile go here
    QString locale = QStringLiteral("en_US");
    QString themeMode; // "light" or "dark"; empty leaves the stored mode alone
    QVManualTimerSource *timers = nullptr; // the shell's clock; nullptr keeps the real one
};

// Sets the preferences, the dialog and the office profile up and starts the window, which shows
// the waiting page (or the failed screen when a tool is missing).
std::unique_ptr<ShellWindow> start(const Setup &setup, const std::shared_ptr<QueuedDialog> &dialog);

// Waits until the waiting page has made way for the runner page (moving the manual clock past
// its second, when there is one); answers the page, or nullptr when it did not come.
SimpleRunnerPage *reachRunnerPage(ShellWindow &window, QVManualTimerSource *timers, int ms = 60000);

// Undoes what start() set up; call once the window has gone.
void tearDown();

} // namespace qv::briefing_window
