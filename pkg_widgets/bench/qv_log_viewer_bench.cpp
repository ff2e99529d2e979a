// Times the log viewer's work on the window thread as a run of a large briefing fills the store
// with 100,000 entries: each burst of entries (added through the store's actions, the rebuild,
// and the repaint of what is on screen), one jump to the end and one to the top, and the
// one-off costs of lifting the limit after the run (and of the closing line that follows it)
// and of a new window width, the log cleared for the next pass, and the first bold line after
// the application's fonts changed. First of all, one error line of a megabyte (a workbook's cell
// quoted whole) added to a log and painted, with and without a screen reader.
//
// Usage: pkg_widgets_log_viewer_bench [entries] [burst]; 0 entries times only the megabyte line.

#include <pkg_core/qv_microtask_application.h>
#include <pkg_core/qv_microtask_queue.h>
#include <pkg_core_ui/qv_log_viewer_store.h>
#include <pkg_widgets/qv_log_viewer.h>
#include <pkg_widgets/qv_scroll_container.h>

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <time.h>
#include <vector>

namespace {

// The texts of a run: mostly "Row: " lines with a row's cells, some short notes and errors.
qv::QVLogInfo entry(int i)
{
    if (i % 50 == 0) {
        return qv::QVLogInfo(
            QStringLiteral("Error: cell C%1 holds no date").arg(i), qv::ErrorSeverity::error, true);
    }
    if (i % 7 == 0) {
        return qv::QVLogInfo(
            QStringLiteral("File renamed to: media/item_%1.pdf").arg(i), qv::ErrorSeverity::info);
    }
    QString row = QStringLiteral("Row: ");
    for (int c = 0; c < 4 + i % 23; ++c) {
        row += QStringLiteral("cell %1/%2\t").arg(i).arg(c);
    }
    return qv::QVLogInfo(row, qv::ErrorSeverity::info);
}

// The machine's load (/proc/loadavg: 1, 5 and 15 minutes), printed beside the figures.
std::string loadAverage()
{
    char text[64] = {};
    if (FILE *file = std::fopen("/proc/loadavg", "r")) {
        if (!std::fgets(text, sizeof text, file)) {
            text[0] = 0;
        }
        std::fclose(file);
    }
    std::string load(text);
    // The three averages only, without the task counts.
    for (int field = 0, i = 0; i < int(load.size()); ++i) {
        if (load[i] == ' ' && ++field == 3) {
            load.resize(i);
            break;
        }
    }
    return load.empty() ? std::string("unknown") : load;
}

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

// The calling thread's processor time, in milliseconds.
double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void flush(qv::QVLogViewer &viewer)
{
    qv::MicrotaskQueue::current().drain();
    viewer.scrollContainer()->viewport()->grab();
}

struct Figures
{
    std::vector<qint64> bursts;

    void print(const char *what, const char *noun = "bursts") const
    {
        std::vector<qint64> sorted = bursts;
        std::sort(sorted.begin(), sorted.end());
        const auto at = [&sorted](double q) { return ms(sorted[size_t(q * (sorted.size() - 1))]); };
        std::printf("%-34s %s %zu  median %.3f ms  p99 %.3f ms  max %.3f ms\n", what, noun,
            sorted.size(), at(0.5), at(0.99), ms(sorted.back()));
    }
};

int g_announced = 0;

// A screen reader's share of a burst: it hears the new rows and reads the rows offered.
void readAloud(qv::QVLogViewer &viewer)
{
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&viewer);
    for (int i = 0; i < list->childCount(); ++i) {
        (void)list->child(i)->text(QAccessible::Name);
    }
}

Figures fill(qv::QVLogViewerStore &store, qv::QVLogViewer &viewer, int entries, int burst,
    bool reader = false)
{
    Figures figures;
    QElapsedTimer timer;
    for (int i = 0; i < entries; i += burst) {
        timer.start();
        for (int j = i; j < std::min(entries, i + burst); ++j) {
            store.actions().add(entry(j));
        }
        flush(viewer);
        if (reader) {
            readAloud(viewer);
        }
        figures.bursts.push_back(timer.nsecsElapsed());
        if (i % (burst * 20) == 0) {
            // Follow the end as a run does (the debounce's jump, here at once).
            viewer.scrollContainer()->verticalScrollBar()->setValue(
                viewer.scrollContainer()->verticalScrollBar()->maximum());
        }
    }
    return figures;
}

// The rows left unmeasured are measured a slice per turn of the event loop: times each turn
// until every row is measured.
void measureRest(qv::QVLogViewer &viewer)
{
    Figures figures;
    QElapsedTimer timer;
    qint64 total = 0;
    while (!viewer.rows().fullyMeasured()) {
        const qint64 measured = viewer.rows().measuredCount();
        timer.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        flush(viewer);
        const qint64 spent = timer.nsecsElapsed();
        if (viewer.rows().measuredCount() == measured) {
            continue; // the wait before the slices: no slice in this turn
        }
        figures.bursts.push_back(spent);
        total += spent;
    }
    if (!figures.bursts.empty()) {
        figures.print("  then the rest, a slice per turn", "turns");
        std::printf("%-34s %.3f ms\n", "  all slices together", ms(total));
    }
}

// One error line of a megabyte added to a log of a few rows, at the end of the list, painted,
// and (with `reader`) read by a screen reader; in wall time and in the window thread's own
// processor time.
void megabyteLine(bool monospace, bool reader)
{
    qv::QVLogViewerStore store;
    qv::QVLogViewer viewer(store, { .limit = 100 });
    viewer.resize(1280, 480);
    viewer.show();
    for (int i = 0; i < 20; ++i) {
        store.actions().add(entry(i));
    }
    flush(viewer);
    if (reader) {
        readAloud(viewer);
    }
    const QString cell = monospace ? QStringLiteral("1234567 ").repeated(1 << 17)
                                   : QStringLiteral("漢字 ").repeated(1 << 18);
    const QString message =
        QStringLiteral("FormatException: Row 2, cell L2 (column 12): the count '") + cell
        + QStringLiteral("' is not a whole number.");
    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = threadCpuMs();
    store.actions().add(qv::QVLogInfo(message, qv::ErrorSeverity::error));
    flush(viewer);
    QScrollBar *bar = viewer.scrollContainer()->verticalScrollBar();
    bar->setValue(bar->maximum());
    viewer.scrollContainer()->viewport()->grab();
    if (reader) {
        readAloud(viewer);
    }
    char what[64];
    std::snprintf(what, sizeof what, "a 1 MB line, %s%s", monospace ? "Latin" : "CJK",
        reader ? ", reader" : "");
    std::printf("%-34s %.3f ms (processor %.3f ms, row %d px)\n", what, ms(timer.nsecsElapsed()),
        threadCpuMs() - cpuBefore, viewer.rows().rowHeight(int(viewer.rows().rows().size()) - 1));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qv::QVMicrotaskApplication<QApplication> app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int entries = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int burst = argc > 2 ? std::atoi(argv[2]) : 25;
    const double all = std::numeric_limits<double>::infinity();

    std::printf("%d entries in bursts of %d, viewer 1280 x 480, load %s\n", entries, burst,
        loadAverage().c_str());
    for (const bool reader : { false, true }) {
        for (const bool monospace : { true, false }) {
            megabyteLine(monospace, reader);
        }
    }
    if (entries <= 0) {
        return 0;
    }
    {
        qv::QVLogViewerStore store;
        qv::QVLogViewer viewer(store, { .limit = 100 });
        viewer.resize(1280, 480);
        viewer.show();
        fill(store, viewer, entries, burst).print("during a run (limit 100)");

        QElapsedTimer timer;
        timer.start();
        viewer.setLimit(all);
        flush(viewer);
        std::printf("%-34s %.3f ms\n", "lifting the limit after the run", ms(timer.nsecsElapsed()));
        // The run's closing lines come once the limit is lifted: the first of them, in wall
        // and in the window thread's own processor time.
        timer.start();
        const double cpuBefore = threadCpuMs();
        store.actions().add(qv::QVLogInfo(QStringLiteral("Ready (1:00)")));
        flush(viewer);
        std::printf("%-34s %.3f ms (processor %.3f ms)\n", "a closing line after the lifting",
            ms(timer.nsecsElapsed()), threadCpuMs() - cpuBefore);
        measureRest(viewer);
        // The next pass clears the log and starts it with its first lines.
        timer.start();
        store.actions().clear();
        store.actions().add(qv::QVLogInfo(QStringLiteral("korv/1.0/user@host (Linux)")));
        store.actions().add(qv::QVLogInfo(QStringLiteral("Start")));
        flush(viewer);
        std::printf("%-34s %.3f ms\n", "cleared for the next pass", ms(timer.nsecsElapsed()));
        // Adding an application font empties the font cache (the window adds its icon fonts
        // at its first paint). The log goes on with regular rows; the first bold line after
        // them (a pass's closing line, the summary's file name) is painted with a face that
        // was dropped then.
        QFontDatabase::addApplicationFont(
            QStringLiteral(":/pkg_widgets/fonts/RobotoMono-Bold.ttf"));
        store.actions().add(qv::QVLogInfo(QStringLiteral("Row: after the fonts changed")));
        flush(viewer);
        timer.start();
        const double cpuBeforeBold = threadCpuMs();
        store.actions().add(
            qv::QVLogInfo(QStringLiteral("2026wk12_korv.xlsx"), qv::ErrorSeverity::info, true));
        flush(viewer);
        std::printf("%-34s %.3f ms (processor %.3f ms)\n", "a bold line, fonts changed before",
            ms(timer.nsecsElapsed()), threadCpuMs() - cpuBeforeBold);
    }
    {
        // The same run with a screen reader: each burst's new rows are announced (to a counter
        // here, as Qt drops events while no reader listens) and the rows offered are read.
        qv::QVLogViewerStore store;
        qv::QVLogViewer viewer(store, { .limit = 100 });
        viewer.resize(1280, 480);
        viewer.show();
        qv::QVLogViewer::setAccessibleAnnouncer([](QAccessibleEvent *) { ++g_announced; });
        readAloud(viewer);
        fill(store, viewer, entries, burst, true).print("with a screen reader (limit 100)");
        qv::QVLogViewer::setAccessibleAnnouncer(nullptr);
        std::printf("%-34s %d\n", "rows announced", g_announced);
    }
    {
        qv::QVLogViewerStore store;
        qv::QVLogViewer viewer(store, { .limit = all });
        viewer.resize(1280, 480);
        viewer.show();
        fill(store, viewer, entries, burst).print("no limit");

        QScrollBar *bar = viewer.scrollContainer()->verticalScrollBar();
        QElapsedTimer timer;
        timer.start();
        bar->setValue(bar->maximum());
        viewer.scrollContainer()->viewport()->grab();
        std::printf("%-34s %.3f ms (%d rows painted)\n", "scroll to the end",
            ms(timer.nsecsElapsed()), viewer.lastPaintedRows());
        timer.start();
        bar->setValue(0);
        viewer.scrollContainer()->viewport()->grab();
        std::printf("%-34s %.3f ms (%d rows painted)\n", "scroll to the top",
            ms(timer.nsecsElapsed()), viewer.lastPaintedRows());
        timer.start();
        viewer.resize(1000, 480);
        flush(viewer);
        std::printf("%-34s %.3f ms\n", "a new width", ms(timer.nsecsElapsed()));
        measureRest(viewer);
    }
    return 0;
}
