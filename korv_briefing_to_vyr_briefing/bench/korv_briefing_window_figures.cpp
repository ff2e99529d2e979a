// Timed tool for the job as a user feels it: the real window, in this process, offscreen.
//
//   korv_briefing_window_figures [TURNS] [ROWS...]
//   default: 3 turns of 1,000, 50,000 and 500,000 rows
//
// Each turn queues one generated variable briefing of each size in turn (through the file
// dialog's stand-in, as a user would choose it), presses Start and waits for the summary. For
// each run it prints:
//   - the wall time from the Start click to the end of the pass (the summary shown and the
//     run's log file written);
//   - the office suite's share: the summed wall time of the programs run through the process
//     runner during the run (the conversions of the import files into workbooks), and their count;
//   - the window thread's stalls: a 1 ms precise timer on the window thread, the gaps between its
//     firings while the run lasts; the largest, the 99th percentile and how many exceed 16 ms;
//     beside each, the window thread's own processor time in the gap: on a loaded machine a
//     gap is also the time the thread waited for a processor, which its own time leaves out;
//   - the machine's load (/proc/loadavg: 1, 5 and 15 minutes) at the end of the run.
// The office suite runs for real, with a private profile in the scratch folder.

#include "briefing_rows.h"

#include <korv_briefing_to_vyr_briefing/korv_briefing_to_vyr_briefing_app.h>
#include <korv_briefing_window_support/briefing_window.h>
#include <pkg_core/qv_microtask_application.h>
#include <pkg_core/qv_microtask_queue.h>
#include <pkg_core/qv_process_runner.h>
#include <pkg_core_ui/qv_log_viewer_store.h>
#include <pkg_rate_limit/qv_timer_source.h>
#include <pkg_simple_runner/busy_provider.h>
#include <pkg_simple_runner/queue_provider.h>
#include <pkg_simple_runner/receive_port.h>
#include <pkg_simple_runner/simple_runner_page.h>
#include <pkg_simple_runner/worker_runner_view.h>
#include <pkg_widgets/qv_filled_button.h>
#include <pkg_widgets/qv_modal.h>
#include <test_support/qv_workbook_writer.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <numeric>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <time.h>
#include <vector>

namespace {

using namespace qv;

using briefing_window::QueuedDialog;
using briefing_window::waitFor;

// Runs each program through the real runner and adds up the time spent in it. Called from the
// job's worker thread.
class TimingRunner : public QVProcessRunner
{
public:
    QVProcessResult run(const QString &program, const QStringList &arguments,
        const QString &workingDirectory, int timeoutMs,
        const QMap<QString, QString> &environment) override
    {
        const auto start = std::chrono::steady_clock::now();
        QVProcessResult result =
            m_real.run(program, arguments, workingDirectory, timeoutMs, environment);
        const auto spent = std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::steady_clock::now() - start)
                               .count();
        nanoseconds += spent;
        if (qEnvironmentVariableIsSet("KORV_BENCH_VERBOSE")) {
            std::fprintf(stderr, "  %s %s: exit %d, %.0f ms\n", qPrintable(program),
                qPrintable(arguments.join(QLatin1Char(' '))), result.exitCode,
                static_cast<double>(spent) / 1e6);
        }
        ++calls;
        return result;
    }

    std::atomic<long long> nanoseconds { 0 };
    std::atomic<int> calls { 0 };

private:
    QVQProcessRunner m_real;
};

// The calling thread's processor time so far, in ms.
double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The calling thread's kernel time and its faults and switches, as getrusage gives them.
struct ThreadUsage
{
    double systemMs = 0;
    long minorFaults = 0;
    long majorFaults = 0;
    long waits = 0;
    long preemptions = 0;

    static ThreadUsage now()
    {
        rusage usage {};
        getrusage(RUSAGE_THREAD, &usage);
        return { static_cast<double>(usage.ru_stime.tv_sec) * 1e3
                + static_cast<double>(usage.ru_stime.tv_usec) / 1e3,
            usage.ru_minflt, usage.ru_majflt, usage.ru_nvcsw, usage.ru_nivcsw };
    }

    ThreadUsage operator-(const ThreadUsage &o) const
    {
        return { systemMs - o.systemMs, minorFaults - o.minorFaults, majorFaults - o.majorFaults,
            waits - o.waits, preemptions - o.preemptions };
    }
};

// The machine's load averages over 1, 5 and 15 minutes, as /proc/loadavg gives them.
std::string loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly)) {
        return "unknown";
    }
    const QList<QByteArray> fields = file.readLine().simplified().split(' ');
    return fields.size() < 3 ? std::string("unknown")
                             : (fields[0] + ' ' + fields[1] + ' ' + fields[2]).toStdString();
}

// With KORV_BENCH_EVENTS=MS: every event the window thread handles (with the microtasks run
// after it) that takes more than MS of the thread's own processor time is listed on standard
// error, with its receiver and when it ended, in ms after the run's Start.
class TimedApplication : public QVMicrotaskApplication<QApplication>
{
public:
    TimedApplication(int &argc, char **argv)
        : QVMicrotaskApplication<QApplication>(argc, argv)
        , m_thresholdMs(qEnvironmentVariableIsSet("KORV_BENCH_EVENTS")
                  ? qEnvironmentVariable("KORV_BENCH_EVENTS").toDouble()
                  : -1)
    { }

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (m_thresholdMs >= 0 && m_depth > 0 && event->type() == QEvent::Paint
            && started.isValid()) {
            const double before = threadCpuMs();
            const bool handled = QVMicrotaskApplication<QApplication>::notify(receiver, event);
            const double spent = threadCpuMs() - before;
            if (spent > 0.5) {
                std::fprintf(stderr, "    paint %s %s: %.1f ms own\n",
                    receiver->metaObject()->className(), qPrintable(receiver->objectName()), spent);
            }
            return handled;
        }
        if (m_thresholdMs < 0 || m_depth > 0 || QThread::currentThread() != thread()) {
            return QVMicrotaskApplication<QApplication>::notify(receiver, event);
        }
        const int type = event->type();
        QByteArray receiverName =
            QByteArray(receiver->metaObject()->className()) + ' ' + receiver->objectName().toUtf8();
        if (const auto *timer = qobject_cast<QTimer *>(receiver)) {
            receiverName += "every " + QByteArray::number(timer->interval()) + " ms";
        }
        const double before = threadCpuMs();
        ++m_depth;
        bool handled = false;
        try {
            handled = QVMicrotaskApplication<QApplication>::notify(receiver, event);
        } catch (...) {
            --m_depth;
            throw;
        }
        --m_depth;
        const double spent = threadCpuMs() - before;
        ++eventsHandled;
        eventsOwnMs += spent;
        if (spent > m_thresholdMs && started.isValid()) {
            std::fprintf(stderr, "  event %d to %s: %.1f ms own, ended %.0f ms after Start\n", type,
                receiverName.constData(), spent, static_cast<double>(started.nsecsElapsed()) / 1e6);
        }
        return handled;
    }

    // Set at each run's Start.
    QElapsedTimer started;
    // Events handled on the window thread, and their own processor time, so far (with
    // KORV_BENCH_EVENTS only): a gap's own time is either in them or between them.
    long eventsHandled = 0;
    double eventsOwnMs = 0;

private:
    double m_thresholdMs;
    int m_depth = 0;
};

struct RunFigures
{
    double wallMs = 0;
    double officeMs = 0;
    int officeCalls = 0;
    double maxGapMs = 0;
    double p99GapMs = 0;
    long gapsOver16 = 0;
    // The same for the window thread's own processor time within each gap.
    double maxCpuMs = 0;
    double p99CpuMs = 0;
    long cpuOver16 = 0;
    double allCpuMs = 0; // the window thread's own time from Start to the end of the pass
    ThreadUsage allUsage; // the window thread's kernel time, faults and switches over the same
    long samples = 0;
    qsizetype maxLogLines = 0;
    // Where the largest stall fell: its end in ms after Start, and the log's length then.
    double maxGapAtMs = 0;
    qsizetype maxGapAtLogLines = 0;
    qsizetype logLinesBeforeMaxGap = 0;
    int officeCallsBeforeMaxGap = 0;
    std::string load;

    // Every gap over a frame: its end in ms after Start, its length, the log's length before
    // and after it and the office calls done by then (listed with KORV_BENCH_VERBOSE=1).
    struct SlowGap
    {
        double atMs;
        double gapMs;
        double cpuMs;
        qsizetype linesBefore;
        qsizetype linesAfter;
        int officeCalls;
        // Of the window thread within the gap: processor time in the kernel, page faults
        // (minor, major), and context switches (waits, preemptions).
        ThreadUsage usage;
        // Events handled within the gap and their own time (with KORV_BENCH_EVENTS).
        long events;
        double eventsMs;
    };

    std::vector<SlowGap> slowGaps;
};

class Bench
{
public:
    Bench()
    {
        m_runner = std::make_shared<TimingRunner>();
        QVProcessRunner::setDefault(m_runner);
        m_window = briefing_window::start(
            { m_dir.path(), QStringLiteral("en_US"), {}, &m_timers }, m_dialog);
        m_window->show();
        if (!briefing_window::reachRunnerPage(*m_window, &m_timers)) {
            throw std::runtime_error("the runner page did not appear");
        }
        m_panel = m_window->app()->runnerPage()->runPanel();
    }

    ~Bench()
    {
        pkg_widgets::removeAllModals();
        m_window.reset();
        waitFor([] { return false; }, 100);
        briefing_window::tearDown();
        QVProcessRunner::setDefault(nullptr);
    }

    QString generate(long rows)
    {
        const QString path = m_dir.filePath(QStringLiteral("rows%1/2026wk12_korv.xlsx").arg(rows));
        if (!QFile::exists(path)) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            test::writeWorkbook(QFile::encodeName(path).toStdString(),
                bench::variableBriefingRows(rows), { 0, 11, 12, 13 });
        }
        return path;
    }

    RunFigures run(const QString &briefing)
    {
        // The run must write its workbook anew: an earlier turn's is removed first.
        const QString items = briefing.left(briefing.size() - 5) + QStringLiteral("_ZPT.xlsx");
        QFile::remove(items);
        // One briefing per run: the earlier run's item leaves the queue, as the user would
        // remove it, and the new one is chosen once the form takes a choice again.
        const auto queue = QVProvider<QueueProvider>::of(m_panel);
        queue->clear();
        auto *folder = m_window->app()
                           ->runnerPage()
                           ->findChild<QWidget *>(QStringLiteral("briefingSelector"))
                           ->findChild<QVFilledButton *>();
        if (!waitFor([&] { return folder->isEnabled(); }, 10000)) {
            throw std::runtime_error("the briefing selector stays disabled");
        }
        m_dialog->answers.enqueue(briefing);
        folder->click();
        waitFor([] { return false; }, 50);
        m_panel->refresh();
        m_panel->addButton()->click();
        waitFor([] { return false; }, 50);
        m_panel->refresh();
        if (queue->items().size() != 1 || !m_panel->startButton()->hasAction()) {
            throw std::runtime_error("the briefing did not go into the queue alone");
        }

        const auto flag = QVProvider<BusyProvider>::of(m_panel);
        bool rose = false;
        const auto id = flag->addListener([&] { rose = rose || flag->isBusy(); });

        const long long officeBefore = m_runner->nanoseconds;
        const int callsBefore = m_runner->calls;
        QElapsedTimer wall;
        RunFigures figures;
        std::vector<double> gaps;
        std::vector<double> cpus;
        gaps.reserve(1 << 20);
        cpus.reserve(1 << 20);
        double cpuAtTick = 0;
        ThreadUsage usageAtTick;
        auto *timedApp = static_cast<TimedApplication *>(QCoreApplication::instance());
        long eventsAtTick = 0;
        double eventsMsAtTick = 0;
        QEventLoop loop;
        QElapsedTimer sinceTick;
        qsizetype previousLines = 0;
        QTimer sampler;
        sampler.setTimerType(Qt::PreciseTimer);
        sampler.setInterval(1);
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            const double gap = static_cast<double>(sinceTick.nsecsElapsed()) / 1e6;
            sinceTick.start();
            const double cpuNow = threadCpuMs();
            const double cpu = cpuNow - cpuAtTick;
            cpuAtTick = cpuNow;
            const ThreadUsage usageNow = ThreadUsage::now();
            const ThreadUsage usage = usageNow - usageAtTick;
            usageAtTick = usageNow;
            const long events = timedApp->eventsHandled - eventsAtTick;
            const double eventsMs = timedApp->eventsOwnMs - eventsMsAtTick;
            eventsAtTick = timedApp->eventsHandled;
            eventsMsAtTick = timedApp->eventsOwnMs;
            gaps.push_back(gap);
            cpus.push_back(cpu);
            const qsizetype lines = QVLogViewerStore::instance().items().size();
            figures.maxLogLines = std::max(figures.maxLogLines, lines);
            if (gap > 16.0) {
                figures.slowGaps.push_back(
                    { static_cast<double>(wall.nsecsElapsed()) / 1e6, gap, cpu, previousLines,
                        lines, m_runner->calls - callsBefore, usage, events, eventsMs });
            }
            if (gap > figures.maxGapMs) {
                figures.maxGapMs = gap;
                figures.maxGapAtMs = static_cast<double>(wall.nsecsElapsed()) / 1e6;
                figures.maxGapAtLogLines = lines;
                figures.logLinesBeforeMaxGap = previousLines;
                figures.officeCallsBeforeMaxGap = m_runner->calls - callsBefore;
            }
            previousLines = lines;
            if (rose && !m_window->app()->runnerPage()->controller().isPassActive()) {
                loop.quit();
            }
        });

        wall.start();
        static_cast<TimedApplication *>(QCoreApplication::instance())->started.start();
        if (qEnvironmentVariableIsSet("KORV_BENCH_EVENTS")) {
            // The monotonic clock at Start, to place a profiler's samples (perf -k monotonic).
            timespec now {};
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::fprintf(stderr, "Start at %.6f s monotonic\n",
                static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9);
        }
        sinceTick.start();
        cpuAtTick = threadCpuMs();
        usageAtTick = ThreadUsage::now();
        const ThreadUsage usageAtStart = usageAtTick;
        sampler.start();
        // Pressed inside an event of the window thread, as a user's click is: the work the click
        // schedules (the controls rebuilt for the busy state) then runs once, after it.
        QMetaObject::invokeMethod(
            m_panel->startButton(), [button = m_panel->startButton()] { button->click(); },
            Qt::QueuedConnection);
        loop.exec();
        figures.wallMs = static_cast<double>(wall.nsecsElapsed()) / 1e6;
        sampler.stop();
        figures.allUsage = ThreadUsage::now() - usageAtStart;
        figures.load = loadAverage();
        flag->removeListener(id);

        figures.officeMs = static_cast<double>(m_runner->nanoseconds - officeBefore) / 1e6;
        figures.officeCalls = m_runner->calls - callsBefore;
        figures.samples = static_cast<long>(gaps.size());
        if (!gaps.empty()) {
            std::sort(gaps.begin(), gaps.end());
            figures.p99GapMs = gaps[static_cast<std::size_t>(0.99 * (gaps.size() - 1))];
            figures.gapsOver16 = gaps.end() - std::upper_bound(gaps.begin(), gaps.end(), 16.0);
            std::sort(cpus.begin(), cpus.end());
            figures.maxCpuMs = cpus.back();
            figures.p99CpuMs = cpus[static_cast<std::size_t>(0.99 * (cpus.size() - 1))];
            figures.cpuOver16 = cpus.end() - std::upper_bound(cpus.begin(), cpus.end(), 16.0);
            figures.allCpuMs = std::accumulate(cpus.begin(), cpus.end(), 0.0);
        }
        waitFor(
            [&] {
                m_panel->refresh();
                return m_panel->startButton()->hasAction() || m_panel->addButton()->isVisible();
            },
            10000);

        if (QFileInfo(items).size() <= 0) {
            throw std::runtime_error("the run wrote no workbook: " + items.toStdString());
        }
        return figures;
    }

private:
    QTemporaryDir m_dir;
    QVManualTimerSource m_timers;
    std::shared_ptr<TimingRunner> m_runner;
    std::shared_ptr<QueuedDialog> m_dialog = std::make_shared<QueuedDialog>();
    std::unique_ptr<ShellWindow> m_window;
    WorkerRunnerView *m_panel = nullptr;
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A private home with the folders the application looks for, never the machine's own.
    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral("Documents"));
    QDir(home.path()).mkpath(QStringLiteral("Downloads"));
    qputenv("HOME", QFile::encodeName(home.path()));
    TimedApplication application(argc, argv);
    int turns = 3;
    std::vector<long> sizes;
    if (argc > 1) {
        turns = std::max(1, std::atoi(argv[1]));
    }
    for (int i = 2; i < argc; ++i) {
        sizes.push_back(std::atol(argv[i]));
    }
    if (sizes.empty()) {
        sizes = { 1000, 50000, 500000 };
    }
    // To compare budgets for handing over the job's messages: KORV_BENCH_SLICE_US=4000.
    if (qEnvironmentVariableIsSet("KORV_BENCH_SLICE_US")) {
        ReceivePort::setSliceBudget(
            std::chrono::microseconds(qEnvironmentVariableIntValue("KORV_BENCH_SLICE_US")));
    }
    try {
        Bench bench;
        std::printf("%-6s %-8s %10s %10s %6s %10s %10s %8s %8s %9s  %s\n", "turn", "rows",
            "wall ms", "office ms", "calls", "rest ms", "max gap", "p99 gap", ">16 ms", "log rows",
            "load 1/5/15 min");
        for (int turn = 1; turn <= turns; ++turn) {
            for (const long rows : sizes) {
                const RunFigures f = bench.run(bench.generate(rows));
                std::printf("%-6d %-8ld %10.0f %10.0f %6d %10.0f %10.1f %8.1f %8ld %9lld  %s\n",
                    turn, rows, f.wallMs, f.officeMs, f.officeCalls, f.wallMs - f.officeMs,
                    f.maxGapMs, f.p99GapMs, f.gapsOver16, static_cast<long long>(f.maxLogLines),
                    f.load.c_str());
                std::printf(
                    "       window thread's own time in a gap: largest %.1f ms, p99 %.1f ms, "
                    "%ld over 16 ms; in all %.0f ms, %.0f of it in the kernel; preempted %ld "
                    "times\n",
                    f.maxCpuMs, f.p99CpuMs, f.cpuOver16, f.allCpuMs, f.allUsage.systemMs,
                    f.allUsage.preemptions);
                std::printf("       largest stall ended %.0f ms after Start, log rows %lld before "
                            "it and %lld after, %d office calls done\n",
                    f.maxGapAtMs, static_cast<long long>(f.logLinesBeforeMaxGap),
                    static_cast<long long>(f.maxGapAtLogLines), f.officeCallsBeforeMaxGap);
                if (qEnvironmentVariableIsSet("KORV_BENCH_VERBOSE")) {
                    for (const auto &slow : f.slowGaps) {
                        std::printf(
                            "       gap %.1f ms (own %.1f ms, in the kernel %.1f ms, faults "
                            "%ld/%ld, switches %ld/%ld) ending %.0f ms after Start, "
                            "log rows %lld -> %lld, %d office calls done; %ld events, %.1f "
                            "ms own in them\n",
                            slow.gapMs, slow.cpuMs, slow.usage.systemMs, slow.usage.minorFaults,
                            slow.usage.majorFaults, slow.usage.waits, slow.usage.preemptions,
                            slow.atMs, static_cast<long long>(slow.linesBefore),
                            static_cast<long long>(slow.linesAfter), slow.officeCalls, slow.events,
                            slow.eventsMs);
                    }
                }
                std::fflush(stdout);
            }
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "korv_briefing_window_figures: %s\n", error.what());
        return 1;
    }
    return 0;
}
