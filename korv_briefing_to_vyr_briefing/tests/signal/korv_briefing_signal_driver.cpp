// The application as main() starts it, with the office suite for real, driven to a run of one
// generated briefing and then left to its event loop, for run_terminate_during_conversion.sh:
//   korv_briefing_signal_driver FOLDER ROWS
// writes a variable briefing of ROWS rows into FOLDER/in, queues it, starts processing and
// prints "office suite group N" on standard output whenever an office suite starts (N its
// process group). It ends as the application does: when its window closes.

#include <korv_briefing_to_vyr_briefing/korv_briefing_to_vyr_briefing_app.h>
#include <korv_briefing_window_support/briefing_window.h>
#include <pkg_core/qv_microtask_application.h>
#include <pkg_core/qv_microtask_queue.h>
#include <pkg_core/qv_process_runner.h>
#include <pkg_simple_runner/simple_runner_page.h>
#include <pkg_simple_runner/worker_runner_view.h>
#include <pkg_widgets/qv_filled_button.h>
#include <test_support/qv_workbook_writer.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace qv;

QString writeBriefing(const QString &path, int rows)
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

bool click(WorkerRunnerView *panel, QVFilledButton *button)
{
    panel->refresh();
    if (!button->hasAction()) {
        return false;
    }
    button->click();
    MicrotaskQueue::current().drain();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QVMicrotaskApplication<QApplication> application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: korv_briefing_signal_driver FOLDER ROWS\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString input = writeBriefing(
        folder + QStringLiteral("/in/2026wk12_korv.xlsx"), QString::fromLocal8Bit(argv[2]).toInt());

    auto dialog = std::make_shared<briefing_window::QueuedDialog>();
    // Owned by the application from here, as main()'s window is.
    ShellWindow *window = briefing_window::start(
        { folder + QStringLiteral("/setup"), QStringLiteral("en_US"), {}, nullptr }, dialog)
                              .release();
    SimpleRunnerPage *page = briefing_window::reachRunnerPage(*window, nullptr, 120000);
    if (!page) {
        std::fprintf(stderr, "the runner page did not appear\n");
        return 1;
    }
    WorkerRunnerView *panel = page->runPanel();
    dialog->answers.enqueue(input);
    page->findChild<QWidget *>(QStringLiteral("briefingSelector"))
        ->findChild<QVFilledButton *>()
        ->click();
    MicrotaskQueue::current().drain();
    if (!click(panel, panel->addButton()) || !click(panel, panel->startButton())) {
        std::fprintf(stderr, "the briefing could not be queued and started\n");
        return 1;
    }

    // Each conversion runs the suite in a group of its own; each is told once.
    QTimer watch;
    qint64 told = 0;
    QObject::connect(&watch, &QTimer::timeout, [&told] {
        for (const qint64 group : QVQProcessRunner::runningGroups()) {
            if (group != told) {
                told = group;
                std::printf("office suite group %lld\n", static_cast<long long>(group));
                std::fflush(stdout);
            }
        }
    });
    watch.start(20);
    const int code = runShell(application);
    delete window;
    return code;
}
