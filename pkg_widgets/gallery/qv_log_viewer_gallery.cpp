/*
 * Shows one log in four gallery pages: at the top, at the end, scrolled back from the end, and
 * narrow with a limit. The store is filled once, on first use, and shared by the viewers. Each
 * builder creates and sizes its viewer, then drains the microtask queue, and only after that moves
 * the scroll bar, as its maximum depends on the rows being in place.
 */
#include <kit_gallery/qv_gallery.h>
#include <pkg_core/qv_microtask_queue.h>
#include <pkg_core_ui/qv_log_viewer_store.h>
#include <pkg_widgets/qv_log_viewer.h>
#include <pkg_widgets/qv_scroll_container.h>

#include <QScrollBar>

namespace {

// A few hundred entries of a run: header, rows with their cells, renames, warnings and errors,
// some bold, one holding markup that must show as text.
void fill(qv::QVLogViewerStore &store)
{
    using qv::ErrorSeverity;
    auto add = [&store](const QString &text, ErrorSeverity severity = ErrorSeverity::info,
                   bool bold = false) { store.actions().add(qv::QVLogInfo(text, severity, bold)); };
    add(QStringLiteral("korv_briefing_to_vyr_briefing/0.0.15/anna@mac-1 (linux)"));
    add(QStringLiteral("."));
    add(QStringLiteral("Start"), ErrorSeverity::ok, true);
    add(QStringLiteral("perform work on /home/anna/Documents/briefing week 12.xlsx"));
    // The order of the tests decides where divisors meet: 253 is a multiple of both 23 and 11 and
    // becomes a warning, not a rename.
    for (int i = 1; i <= 300; ++i) {
        if (i % 37 == 0) {
            add(QStringLiteral("Error: row %1 has no start date").arg(i), ErrorSeverity::error,
                true);
        } else if (i % 23 == 0) {
            add(QStringLiteral("PDF file not found: media/%1_A4.pdf").arg(4000 + i),
                ErrorSeverity::warning);
        } else if (i % 11 == 0) {
            add(QStringLiteral("File renamed to: media/KORV_%1_folder_week12.pdf").arg(4000 + i));
        } else {
            QString row = QStringLiteral("Row: ");
            // Gives 3 to 21 cells: row 18 has 3 + 18 = 21 and row 19 is back at 3, so short and
            // long rows alternate with wrapped ones in a narrow viewer.
            for (int c = 0; c < 3 + i % 19; ++c) {
                row += (c ? QStringLiteral(", ") : QString())
                    + QStringLiteral("cell %1.%2").arg(i).arg(c);
            }
            add(row);
        }
    }
    add(QStringLiteral("Row: <b>not bold</b>, <a href=\"x\">no link</a>, 5 & 6"));
    add(QStringLiteral("# Summary"), ErrorSeverity::ok, true);
    add(QStringLiteral("Completed with warnings"), ErrorSeverity::warning, true);
    add(QStringLiteral("Ready (0:00:03.402113)"), ErrorSeverity::ok);
    // Delivers the store's pending notifications here, before a viewer is built on it.
    qv::MicrotaskQueue::current().drain();
}

qv::QVLogViewerStore &store()
{
    static qv::QVLogViewerStore instance;
    // A static initialiser runs once, so later calls do not add the entries again. It has to
    // follow `instance`, which it fills; the comma expression only supplies a value to store.
    static const bool filled = (fill(instance), true);
    Q_UNUSED(filled);
    return instance;
}

QWidget *logViewer(QWidget *parent, bool atEnd)
{
    auto *viewer = new qv::QVLogViewer(store(), {}, parent);
    viewer->resize(1100, 420);
    qv::MicrotaskQueue::current().drain();
    if (atEnd) {
        QScrollBar *bar = viewer->scrollContainer()->verticalScrollBar();
        bar->setValue(bar->maximum());
    }
    return viewer;
}

QWidget *logViewerPrompt(QWidget *parent)
{
    auto *viewer = new qv::QVLogViewer(store(), {}, parent);
    viewer->resize(1100, 420);
    qv::MicrotaskQueue::current().drain();
    QScrollBar *bar = viewer->scrollContainer()->verticalScrollBar();
    // Goes to the end first and then 600 pixels back, so that the viewer has left the end when the
    // prompt is settled.
    bar->setValue(bar->maximum());
    bar->setValue(bar->maximum() - 600);
    viewer->scrollContainer()->prompt()->settle();
    return viewer;
}

// The store holds 4 + 300 + 4 = 308 entries, so a limit of 100 really takes effect here.
QWidget *logViewerNarrow(QWidget *parent)
{
    auto *viewer = new qv::QVLogViewer(store(), { .limit = 100 }, parent);
    viewer->resize(560, 420);
    qv::MicrotaskQueue::current().drain();
    QScrollBar *bar = viewer->scrollContainer()->verticalScrollBar();
    bar->setValue(bar->maximum());
    return viewer;
}

void registerLogViewerPages()
{
    qv::gallery::addPage({ QStringLiteral("log_viewer-top"), QSize(1100, 420),
        [](QWidget *parent, const qv::gallery::Context &) { return logViewer(parent, false); } });
    qv::gallery::addPage({ QStringLiteral("log_viewer-end"), QSize(1100, 420),
        [](QWidget *parent, const qv::gallery::Context &) { return logViewer(parent, true); } });
    qv::gallery::addPage({ QStringLiteral("log_viewer-prompt"), QSize(1100, 420),
        [](QWidget *parent, const qv::gallery::Context &) { return logViewerPrompt(parent); } });
    qv::gallery::addPage({ QStringLiteral("log_viewer-narrow_limit"), QSize(560, 420),
        [](QWidget *parent, const qv::gallery::Context &) { return logViewerNarrow(parent); } });
}

QV_GALLERY_PAGES(registerLogViewerPages);

} // namespace
