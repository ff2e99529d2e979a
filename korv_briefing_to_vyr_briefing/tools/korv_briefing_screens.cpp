// Takes screenshots of the application's whole flow in one language and mode:
//   korv_briefing_screens OUT LOCALE MODE          empty page, two queued briefings, a run under
//                                                  way, the summary and the feedback overlay
//   korv_briefing_screens OUT LOCALE MODE missing  the failed screen (no office suite found)
// LOCALE is en_US or nl_NL, MODE light or dark. One flow per process, as a user would start it.
// Runs the real application with the real office suite in a scratch folder under OUT; the
// file dialog answers with generated briefings. Meant for a display (Xvfb) or offscreen.

#include <korv_briefing_to_vyr_briefing/korv_briefing_to_vyr_briefing_app.h>
#include <korv_briefing_window_support/briefing_window.h>
#include <pkg_core/qv_microtask_application.h>
#include <pkg_core/qv_microtask_queue.h>
#include <pkg_core_ui/qv_log_viewer_store.h>
#include <pkg_local_services/qv_executable_lookup.h>
#include <pkg_simple_runner/busy_provider.h>
#include <pkg_simple_runner/simple_runner_page.h>
#include <pkg_simple_runner/worker_runner_view.h>
#include <pkg_widgets/qv_filled_button.h>
#include <pkg_widgets/qv_modal.h>
#include <test_support/qv_workbook_writer.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace qv;

using briefing_window::QueuedDialog;
using briefing_window::waitFor;

void settle(int ms = 400)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        MicrotaskQueue::current().drain();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

void save(QWidget *window, const QString &path)
{
    settle();
    if (!window->grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    }
}

QString variableBriefing(const QString &path, int rows)
{
    std::vector<std::vector<std::string>> data { { "Nr", "Merk", "Artikel", "Tekst", "Van", "Voor",
        "Actie 1", "Actie 2", "Gift", "Disclaimer", "Looptijd", "Schapkaart", "OTC kaart",
        "Wobbler" } };
    for (int i = 1; i <= rows; ++i) {
        data.push_back({ std::to_string(i), "Kaas " + std::to_string(i), "Jong", "Lekker", "2,99",
            "1,99", "1+1", "", "", "", "wk12", "1", "0", "1" });
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    test::writeWorkbook(QFile::encodeName(path).toStdString(), data, { 0, 11, 12, 13 });
    return path;
}

void flow(const QString &out, const QString &locale, const QString &mode, bool missing)
{
    const QString tag = mode + QLatin1Char('-') + locale.left(2);
    const QString work = out + QStringLiteral("/work-") + tag;
    QDir(work).removeRecursively();
    QDir().mkpath(work);
    auto dialog = std::make_shared<QueuedDialog>();
    if (missing) {
        QVExecutableLookup::setSearchPaths(QVSearchPaths { work, work, work });
    }
    std::unique_ptr<ShellWindow> window = briefing_window::start({ work, locale, mode }, dialog);
    if (missing) {
        save(window.get(), out + QStringLiteral("/failed-") + tag + QStringLiteral(".png"));
        return;
    }
    if (!briefing_window::reachRunnerPage(*window, nullptr, 20000)) {
        std::fprintf(stderr, "the runner page did not appear\n");
        return;
    }
    SimpleRunnerPage *page = window->app()->runnerPage();
    WorkerRunnerView *panel = page->runPanel();
    save(window.get(), out + QStringLiteral("/1-empty-") + tag + QStringLiteral(".png"));

    const auto choose = [&](const QString &path) {
        dialog->answers.enqueue(path);
        page->findChild<QWidget *>(QStringLiteral("briefingSelector"))
            ->findChild<QVFilledButton *>()
            ->click();
        settle(100);
        panel->refresh();
        panel->addButton()->click();
        settle(100);
    };
    choose(variableBriefing(work + QStringLiteral("/2026wk12_korv.xlsx"), 3000));
    choose(variableBriefing(work + QStringLiteral("/2026wk13_korv.xlsx"), 20));
    save(window.get(), out + QStringLiteral("/2-queued-") + tag + QStringLiteral(".png"));

    panel->refresh();
    panel->startButton()->click();
    const auto busy = [&] { return QVProvider<BusyProvider>::of(panel)->isBusy(); };
    waitFor([&] { return busy() && QVLogViewerStore::instance().items().size() > 40; }, 60000);
    save(window.get(), out + QStringLiteral("/3-busy-") + tag + QStringLiteral(".png"));
    // The busy flag drops after each briefing; the summary comes when the pass is over.
    waitFor([&] { return !page->controller().isPassActive(); }, 300000);
    settle(1500);
    save(window.get(), out + QStringLiteral("/4-summary-") + tag + QStringLiteral(".png"));

    for (QAbstractButton *button : page->findChildren<QAbstractButton *>()) {
        if (button->accessibleName() == QStringLiteral("Feedback")) {
            button->click();
            break;
        }
    }
    settle(1500);
    save(window.get(), out + QStringLiteral("/5-feedback-") + tag + QStringLiteral(".png"));
    pkg_widgets::removeAllModals();
    window.reset();
    settle(200);
    briefing_window::tearDown();
}

} // namespace

int main(int argc, char **argv)
{
    QVMicrotaskApplication<QApplication> application(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: korv_briefing_screens OUT LOCALE MODE [missing]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const bool missing = argc > 4 && QString::fromLocal8Bit(argv[4]) == QStringLiteral("missing");
    QDir().mkpath(out);
    flow(out, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), missing);
    return 0;
}
