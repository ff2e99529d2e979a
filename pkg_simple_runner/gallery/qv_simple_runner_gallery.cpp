/*
 * Builds gallery pages that show the runner page and its queue list in fixed states; nothing here
 * starts a job. Each registered builder takes a parent and a context and returns a finished
 * widget. The runner pages share one path: providers are linked, the page is hung under the
 * innermost one, and log lines, crumbs and flags are then written straight into the models. The
 * microtask queue is drained after that, so pending updates have run before the widget is handed
 * over. Notices and toasts need a surrounding window, which a second helper adds.
 */
#include <kit_gallery/qv_gallery.h>
#include <pkg_core/qv_microtask_queue.h>
#include <pkg_core_ui/qv_application.h>
#include <pkg_core_ui/qv_preferences.h>
#include <pkg_locale/qv_locale_model.h>
#include <pkg_simple_runner/busy_provider.h>
#include <pkg_simple_runner/event_bus.h>
#include <pkg_simple_runner/feedback_data.h>
#include <pkg_simple_runner/footer_provider.h>
#include <pkg_simple_runner/header_provider.h>
#include <pkg_simple_runner/my_form_is_valid_provider.h>
#include <pkg_simple_runner/queue_provider.h>
#include <pkg_simple_runner/receive_port.h>
#include <pkg_simple_runner/shell_overlays.h>
#include <pkg_simple_runner/simple_runner_page.h>
#include <pkg_simple_runner/worker.h>
#include <pkg_simple_runner/worker_runner_view.h>
#include <pkg_state_management/qv_multi_provider.h>
#include <pkg_themes/qv_keyboard_access.h>
#include <pkg_widgets/qv_filled_button.h>
#include <pkg_widgets/qv_log_viewer.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

using namespace qv;

// An application's form as the gallery shows it: a file line.
class GalleryForm : public FormParametersProvider
{
public:
    // Gives a fresh form; the file set on this one is not carried over.
    std::unique_ptr<FormParametersProvider> create() const override
    {
        return std::make_unique<GalleryForm>();
    }

    // Only the presence of a file counts: the path is not looked up on disk and the widget is
    // ignored. MyFormIsValidProvider is not touched either; runnerPage sets that flag itself.
    bool doValidate(QWidget *) override { return file().has_value(); }
};

// Keeps no cookies: reads give a null string and writes are dropped, so one page cannot influence
// the next through them.
class GalleryApplication : public IApplication
{
public:
    QString getCookie(const QString &) override { return QString(); }

    void setCookie(const QString &, const QString &) override { }
};

enum class State { idle, busy, failed };

// Fills the callback that Worker holds; it returns at once.
void job(const WorkerParameters &) { }

// Adds one item per file name and marks the first `processed` entries as done. With three files
// and a count of 2, entries 0 and 1 are marked and entry 2 stays open; a count above the number of
// items marks them all, and 0 marks none.
std::shared_ptr<QueueProvider> queueOf(const QStringList &files, int processed)
{
    auto queue = std::make_shared<QueueProvider>();
    for (const QString &file : files) {
        auto form = std::make_unique<GalleryForm>();
        form->setFile(QStringLiteral("/home/anna/Documents/") + file);
        // The form moves into its item here, so its file has to be set before this line.
        queue->add(std::make_shared<QueueItemProvider>(std::move(form)));
    }
    for (int i = 0; i < processed && i < int(queue->items().size()); ++i) {
        queue->items()[size_t(i)]->setProcessed(true);
    }
    return queue;
}

// Builds the provider tree, the page and its contents for one state, and returns the outermost
// widget. The steps depend on each other: the page needs the providers, the model belongs to the
// page's controller, and the panel is refreshed only when everything has been filled in.
QWidget *runnerPage(QWidget *parent, const gallery::Context &context, State state)
{
    const bool dutch = context.isDutch();
    // Busy has two of its three files processed, failed has its single file processed, and idle
    // has two files still waiting.
    auto queue = state == State::busy ? queueOf({ QStringLiteral("briefing week 12.xlsx"),
                                                    QStringLiteral("briefing week 13.xlsx"),
                                                    QStringLiteral("briefing week 14.xlsx") },
                     2)
        : state == State::failed      ? queueOf({ QStringLiteral("briefing week 12.xlsx") }, 1)
                                      : queueOf({ QStringLiteral("briefing week 13.xlsx"),
                                                    QStringLiteral("briefing week 14.xlsx") },
                                          0);
    auto busy = std::make_shared<BusyProvider>();
    auto valid = std::make_shared<MyFormIsValidProvider>();
    // Only the busy page has an invalid form, which goes with the empty file label it gets below.
    valid->setValid(state != State::busy);
    auto form = std::make_shared<GalleryForm>();
    auto locale = std::make_shared<QVLocaleModel>();
    locale->setLocale(dutch ? QStringLiteral("nl_NL") : QStringLiteral("en_US"));
    // Queue, busy flag, valid flag and locale are made above, and their create functions capture
    // the shared pointer by value: the tree gets the very objects prepared here, and they stay
    // alive after this function returns. The other providers need no preparation, so they are made
    // when their create function is called.
    std::vector<QVProviderLink> links {
        QVProvider<IApplication>::link(
            { .create = [](QWidget *) { return std::make_shared<GalleryApplication>(); } }),
        QVProvider<FeedbackData>::link(
            { .create = [](QWidget *) { return std::make_shared<FeedbackData>(); } }),
        QVProvider<HeaderProvider>::link(
            { .create = [](QWidget *) { return std::make_shared<HeaderProvider>(); } }),
        QVProvider<FooterProvider>::link(
            { .create = [](QWidget *) { return std::make_shared<FooterProvider>(); } }),
        QVProvider<QueueProvider>::link({ .create = [queue](QWidget *) { return queue; } }),
        QVProvider<BusyProvider>::link({ .create = [busy](QWidget *) { return busy; } }),
        QVProvider<MyFormIsValidProvider>::link({ .create = [valid](QWidget *) { return valid; } }),
        QVProvider<QVLocaleModel>::link({ .create = [locale](QWidget *) { return locale; } }),
        QVProvider<QVBuildVersion>::link(
            { .create =
                    [](QWidget *) {
                        return std::make_shared<QVBuildVersion>(
                            QStringLiteral("korv_briefing_to_vyr_briefing"),
                            QStringLiteral("Build 2026-09-29 - 04:21:08"),
                            QStringLiteral("Revision 49193"), QStringLiteral("Version 0.0.15"));
                    } }),
        QVProvider<EventBus>::link(
            { .create = [](QWidget *) { return std::make_shared<EventBus>(); } }),
        QVProvider<Worker>::link({ .create =
                                       [](QWidget *) {
                                           return std::make_shared<Worker>(Worker { &job, {} });
                                       } }),
    };
    auto *root = new QVMultiProvider(std::move(links), nullptr, parent);
    // The last provider is the innermost of the chain. The page goes under it, so that it has
    // every linked provider above it.
    auto *innermost = root->providers().back();
    auto *formView = new QWidget;
    auto *formLayout = new QHBoxLayout(formView);
    formLayout->setContentsMargins(0, 10, 0, 0);
    formLayout->addWidget(new QLabel(state == State::busy
            ? QString()
            : QStringLiteral("/home/anna/Documents/briefing week 12.xlsx")));
    auto *page = new SimpleRunnerPage(QStringLiteral("KORV - briefing omzetten naar VYR briefing"),
        formView, form, nullptr, innermost);
    innermost->setChild(page);

    auto &model = page->controller().model();
    // Clearing and then draining lets whatever the page's construction scheduled run now, instead
    // of between the lines added below.
    model.clear();
    MicrotaskQueue::current().drain();
    auto &store = WorkerRunnerModel::store();
    const auto add = [&](const QString &text, ErrorSeverity severity = ErrorSeverity::info,
                         bool bold = false) { model.addLogInfo(QVLogInfo(text, severity, bold)); };
    const QString header =
        QStringLiteral("korv_briefing_to_vyr_briefing/0.0.15/anna@werkplek-3 (linux)");
    switch (state) {
    // The idle log reads as the remains of earlier runs: one file that went well and one with a
    // warning. No crumbs and no abort port are set.
    case State::idle:
        add(QStringLiteral("briefing week 10.xlsx"), ErrorSeverity::ok, true);
        add(QStringLiteral("ok"), ErrorSeverity::ok);
        add(QStringLiteral("."), ErrorSeverity::ok);
        add(QStringLiteral("briefing week 11.xlsx"), ErrorSeverity::ok, true);
        add(QStringLiteral("PDF file not found: media/4023_A4.pdf"), ErrorSeverity::warning, true);
        break;
    case State::busy: {
        add(header);
        add(QStringLiteral("."));
        add(QStringLiteral("Start"));
        add(QStringLiteral("."));
        // Row 1 gives 250 pieces and row 14 gives 3500; the last row is the one that the second
        // crumb names, so change the two together.
        for (int row = 1; row <= 14; ++row) {
            add(QStringLiteral("Row: %1, KORV, folder week 14, A4, %2 stuks")
                    .arg(row)
                    .arg(row * 250));
        }
        model.addCrumb(BreadCrumbItem::plain(QStringLiteral("Start")));
        model.addCrumb(BreadCrumbItem::plain(QStringLiteral("Row 14")));
        // A local port would be closed by its destructor on return, while the model still holds
        // its send end. Being static it stays open, and every busy page in the process shares it.
        static ReceivePort abortPort;
        model.setAbortPort(abortPort.sendPort());
        // The flag starts out false, so this call differs from the stored value and notifies the
        // page that is already in place.
        busy->setBusy(true);
        break;
    }
    case State::failed: {
        // The same word serves the log line and the last crumb, so both follow the page's
        // language; the lines that stand for the job's own output are the same in either language.
        const QString error = dutch ? QStringLiteral("Fout") : QStringLiteral("Error");
        add(header);
        add(QStringLiteral("."));
        add(QStringLiteral("Start"));
        add(QStringLiteral("."));
        add(QStringLiteral("Row: 1, KORV, folder week 12"));
        add(QStringLiteral("Index out of range: cell <D7> of sheet 'Briefing'"),
            ErrorSeverity::error, true);
        add(QStringLiteral("#0 readBriefing (briefing.cpp:212)"), ErrorSeverity::error);
        add(QStringLiteral("."));
        add(error, ErrorSeverity::error);
        add(dutch ? QStringLiteral(
                "Verwerking is afgebroken, de uitvoer kan onvolledig zijn (of verwijderd)!")
                  : QStringLiteral("Processing is aborted, output may be incomplete (or removed)!"),
            ErrorSeverity::error);
        model.addCrumb(BreadCrumbItem::plain(QStringLiteral("Start")));
        model.addCrumb(BreadCrumbItem::plain(error));
        break;
    }
    }
    // Runs the microtasks left by the changes above before the panel is refreshed, so that the
    // result does not depend on an event loop turning first.
    MicrotaskQueue::current().drain();
    Q_UNUSED(store);
    page->runPanel()->refresh();
    return root;
}

// The runner page in a window of its own, as the shell holds it, with the window's notice and
// toast areas over it.
struct PageWindow
{
    // These pointers own nothing. The window is what a builder returns, and deleting it deletes
    // its Qt children.
    QWidget *window;
    SimpleRunnerPage *page;
    NoticeArea *notices;
    ToastArea *toasts;
};

// Puts runnerPage's result in a window without margins and hands back the parts that a builder
// still has to act on.
PageWindow pageWindow(QWidget *parent, const gallery::Context &context, State state)
{
    auto *window = new QWidget(parent);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget *root = runnerPage(window, context, state);
    layout->addWidget(root);
    // Both areas are made after the page and kept out of the layout: later siblings stack on top
    // in Qt, so they lie over the page and take no room from it.
    auto *notices = new NoticeArea(window);
    auto *toasts = new ToastArea(window);
    // The page sits below the whole chain of providers, so it is looked up by type through all
    // descendants.
    return { window, root->findChild<SimpleRunnerPage *>(), notices, toasts };
}

// The queue list as it opens above the queue button: four tasks, the second selected.
QWidget *queueList(QWidget *parent, const gallery::Context &)
{
    // The long second name shows what a row does with text that does not fit.
    auto queue = queueOf(
        { QStringLiteral("briefing week 12.xlsx"),
            QStringLiteral("briefing week 13 met een heel lange naam die niet past.xlsx"),
            QStringLiteral("briefing week 14.xlsx"), QStringLiteral("briefing week 15.xlsx") },
        0);
    queue->select(queue->items()[1]);
    auto *list = new QueueListView(queue, {});
    // The 4 matches the number of files queued above; keep them equal.
    QWidget *box = QueueListView::inBox(list, 4);
    box->setParent(parent);
    // Focus given to the box passes to the list, so a caller that holds only the box still gets
    // keys to the rows.
    box->setFocusProxy(list);
    return box;
}

// The queue list pages leave their size unset, while the runner pages are fixed at 1280 by 720.
// The builders capture nothing, so each call makes its own widgets.
void registerRunnerPages()
{
    gallery::addPage({ QStringLiteral("queue_list"), QSize(), queueList });
    // The keyboard on the list: the row that Return selects and Delete removes wears the ring.
    gallery::addPage({ QStringLiteral("queue_list-focus_row"), QSize(),
        [](QWidget *parent, const gallery::Context &context) {
            QWidget *box = queueList(parent, context);
            auto *list = box->findChild<QueueListView *>();
            // Rows count from zero: 2 is the third file, not the second one that queueList
            // selected.
            list->setCurrentIndex(list->model()->index(2, 0));
            qvShowFocusRing(list);
            return box;
        } });
    // Delete on the third row: the box shrinks to the three rows left, and the ring stands on
    // the row that took the removed one's place.
    gallery::addPage({ QStringLiteral("queue_list-after_delete"), QSize(),
        [](QWidget *parent, const gallery::Context &context) {
            QWidget *box = queueList(parent, context);
            auto *list = box->findChild<QueueListView *>();
            list->setCurrentIndex(list->model()->index(2, 0));
            // sendEvent delivers at once and does not take ownership, so the event may live on the
            // stack, and the list has handled the key before the ring is placed.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
            QCoreApplication::sendEvent(list, &press);
            qvShowFocusRing(list);
            return box;
        } });
    const QSize size(1280, 720);
    gallery::addPage({ QStringLiteral("runner_page-idle"), size,
        [](QWidget *parent, const gallery::Context &context) {
            return runnerPage(parent, context, State::idle);
        } });
    gallery::addPage({ QStringLiteral("runner_page-busy"), size,
        [](QWidget *parent, const gallery::Context &context) {
            return runnerPage(parent, context, State::busy);
        } });
    // The focus ring as the keyboard leaves it: on the first button of the task bar and on
    // the log.
    gallery::addPage({ QStringLiteral("runner_page-focus_button"), size,
        [](QWidget *parent, const gallery::Context &context) {
            QWidget *root = runnerPage(parent, context, State::idle);
            auto *page = root->findChild<SimpleRunnerPage *>();
            for (auto *button : page->runPanel()->findChildren<QVFilledButton *>()) {
                // Hidden and disabled buttons are passed over, as the keyboard would do. The page
                // has not been shown yet, so isVisible() would be false for each button;
                // isVisibleTo(page) asks whether it would appear together with the page.
                if (button->isVisibleTo(page) && button->isEnabled()) {
                    qvShowFocusRing(button);
                    break;
                }
            }
            return root;
        } });
    gallery::addPage({ QStringLiteral("runner_page-focus_log"), size,
        [](QWidget *parent, const gallery::Context &context) {
            QWidget *root = runnerPage(parent, context, State::failed);
            qvShowFocusRing(root->findChild<QVLogViewer *>());
            return root;
        } });
    gallery::addPage({ QStringLiteral("runner_page-failed"), size,
        [](QWidget *parent, const gallery::Context &context) {
            return runnerPage(parent, context, State::failed);
        } });
    // After a run: the notice at the window's foot, over the footer.
    gallery::addPage({ QStringLiteral("runner_page-ready_notice"), size,
        [](QWidget *parent, const gallery::Context &context) {
            const PageWindow shown = pageWindow(parent, context, State::idle);
            shown.notices->show(
                shown.page->controller().text()->ready() + QStringLiteral("..."), 15);
            return shown.window;
        } });
    // A run that failed: its message in a toast at the window's centre, fully faded in.
    gallery::addPage({ QStringLiteral("runner_page-failed_toast"), size,
        [](QWidget *parent, const gallery::Context &context) {
            const PageWindow shown = pageWindow(parent, context, State::failed);
            shown.toasts->showFailure(
                QStringLiteral("Index out of range: cell <D7> of sheet 'Briefing'"));
            // Moves each fade to its end, so the picture does not depend on timing. This has to
            // follow showFailure, which puts the toast there.
            for (auto *fade : shown.toasts->findChildren<QVariantAnimation *>()) {
                fade->setCurrentTime(fade->duration());
            }
            return shown.window;
        } });
    // A failure that quotes a workbook's cell of a megabyte: the log's row and the toast show
    // what can be read of it, cut with "…".
    gallery::addPage({ QStringLiteral("runner_page-megabyte_failure"), size,
        [](QWidget *parent, const gallery::Context &context) {
            const PageWindow shown = pageWindow(parent, context, State::failed);
            // The repeated part is 8 characters times 131072, or 1048576 characters, with the
            // fixed text around it.
            const QString message =
                QStringLiteral("FormatException: Row 2, cell L2 (column 12): the count '")
                + QStringLiteral("1234567 ").repeated(1 << 17)
                + QStringLiteral("' is not a whole number.");
            shown.page->controller().model().addLogInfo(
                QVLogInfo(message, ErrorSeverity::error, true));
            // runnerPage drained the queue before this line was added to the log, so it takes
            // another drain for the log to catch up.
            MicrotaskQueue::current().drain();
            shown.toasts->showFailure(message);
            for (auto *fade : shown.toasts->findChildren<QVariantAnimation *>()) {
                fade->setCurrentTime(fade->duration());
            }
            return shown.window;
        } });
}

QV_GALLERY_PAGES(registerRunnerPages);

} // namespace
