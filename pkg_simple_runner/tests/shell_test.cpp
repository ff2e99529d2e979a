#include "runner_test_jobs.h"

#include <pkg_colors/qv_color_extension.h>
#include <pkg_core/qv_exceptions.h>
#include <pkg_core/qv_microtask_application.h>
#include <pkg_core/qv_string_extension.h>
#include <pkg_core_ui/qv_application.h>
#include <pkg_core_ui/qv_log_viewer_store.h>
#include <pkg_core_ui/qv_navigator_key.h>
#include <pkg_core_ui/qv_preferences.h>
#include <pkg_dark_mode/qv_dark_mode_model.h>
#include <pkg_local_services/qv_brew_service.h>
#include <pkg_local_services/qv_executable_lookup.h>
#include <pkg_local_services/qv_local_services.h>
#include <pkg_local_services/qv_sql_query_service.h>
#include <pkg_locale/qv_locale_model.h>
#include <pkg_locale/qv_locale_picker.h>
#include <pkg_simple_runner/background_worker.h>
#include <pkg_simple_runner/busy_provider.h>
#include <pkg_simple_runner/my_form_is_valid_provider.h>
#include <pkg_simple_runner/queue_provider.h>
#include <pkg_simple_runner/shell_mail.h>
#include <pkg_simple_runner/shell_overlays.h>
#include <pkg_simple_runner/simple_runner.h>
#include <pkg_simple_runner/simple_runner_page.h>
#include <pkg_simple_runner/simple_runner_text.h>
#include <pkg_simple_runner/worker_progress.h>
#include <pkg_simple_runner/worker_runner_view.h>
#include <pkg_themes/qv_keyboard_access.h>
#include <pkg_themes/qv_theme_scope.h>
#include <pkg_widgets/blink_text.h>
#include <pkg_widgets/qv_about.h>
#include <pkg_widgets/qv_failed_application.h>
#include <pkg_widgets/qv_log_viewer.h>
#include <pkg_widgets/qv_modal.h>
#include <pkg_widgets/qv_package_server_version.h>
#include <pkg_widgets/qv_scroll_container.h>
#include <pkg_widgets/qv_text.h>
#include <pkg_widgets/qv_tooltip.h>
#include <test_support/qv_test_support.h>
#include <tp_feedback/feedback_bottom_sheet.h>
#include <tp_feedback/feedback_overlay.h>
#include <tp_feedback/painter_controller.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QScroller>
#include <QTcpServer>
#include <QTest>
#include <QTextCursor>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <signal.h>

namespace qv {
namespace {

using test::drainAll;
using test::TempDir;
using test::TestForm;
using test::waitUntil;

// The application's form: valid when a file is set, told to the root's flag.
class ShellForm : public TestForm
{
public:
    bool doValidate(QWidget *context) override
    {
        const bool valid = TestForm::doValidate(context);
        if (context) {
            QVProvider<MyFormIsValidProvider>::of(context)->setValid(valid);
        }
        return valid;
    }
};

// The whole shell in this process: the window, the root providers and the runner page of a
// test application whose jobs are those of runner_test_jobs.
class Shell : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVPreferences::setLocation(m_dir.file(QStringLiteral("preferences.ini")));
        QVPreferences::set(QStringLiteral("userlocale"), m_locale);
        m_form = std::make_shared<ShellForm>();
        SimpleRunnerOptions options;
        options.title = QStringLiteral("TEST - shell under test");
        options.worker = test::testWorker();
        options.feedbackData = { QStringLiteral("no-reply@maker.test"),
            QStringLiteral("desk@maker.test"), {} };
        options.buildVersion = m_buildVersion;
        MailSettings mail;
        mail.host = QStringLiteral("127.0.0.1");
        mail.port = 9;
        options.mailSettings = mail;
        options.timerSource = &m_timers;
        m_window.reset(simpleRunner<ShellForm>(m_form, options));
        // The switch is scheduled right after the set-up; the runner page comes a second later.
        ASSERT_TRUE(waitUntil([&] { return m_timers.activeCount() > 0; }));
        m_timers.advance(1000);
        ASSERT_TRUE(waitUntil([&] { return m_window->app() && m_window->app()->runnerPage(); }));
        drainAll();
        m_page = m_window->app()->runnerPage();
        m_panel = m_page->runPanel();
    }

    void TearDown() override
    {
        pkg_widgets::removeAllModals();
        m_window.reset();
        drainAll();
        setUncaughtExceptionHook({});
    }

    QueueProvider &queue() { return *QVProvider<QueueProvider>::of(m_panel); }

    BusyProvider &busy() { return *QVProvider<BusyProvider>::of(m_panel); }

    void chooseFile(const QString &name)
    {
        m_form->setFile(m_dir.file(name));
        m_form->doValidate(m_page);
        drainAll();
    }

    void addTask(const QString &name)
    {
        chooseFile(name);
        m_panel->refresh();
        m_panel->addButton()->click();
        drainAll();
        m_panel->refresh();
    }

    // The task bar as text: each shown item, "!" after a disabled button.
    std::string bar()
    {
        m_panel->refresh();
        QStringList items;
        if (!m_panel->crumbRow()->text().isEmpty()) {
            items << QStringLiteral("crumbs");
        }
        if (!m_panel->counter()->isHidden()) {
            items << m_panel->counter()->text();
        }
        for (QVFilledButton *button : { m_panel->abortButton(), m_panel->startButton(),
                 m_panel->queueButton(), m_panel->addButton() }) {
            if (!button->isHidden() && !button->parentWidget()->isHidden()) {
                items << button->text() + (button->hasAction() ? QString() : QStringLiteral("!"));
            }
        }
        return items.join(QStringLiteral(" | ")).toStdString();
    }

    QString m_locale = QStringLiteral("en_US");
    QVBuildVersion m_buildVersion { QStringLiteral("pkg_test"), QStringLiteral("Build 1"),
        QStringLiteral("Revision 2"), QStringLiteral("Version 1.2.3") };
    QVManualTimerSource m_timers;
    TempDir m_dir;
    std::shared_ptr<ShellForm> m_form;
    std::unique_ptr<ShellWindow> m_window;
    SimpleRunnerPage *m_page = nullptr;
    WorkerRunnerView *m_panel = nullptr;
};

TEST_F(Shell, TheTaskBarThroughARunAnAbortAndAFailure)
{
    WorkerRunnerController *controller = &m_page->controller();
    // No package manager here: no hint, and nothing went to the error hook.
    EXPECT_TRUE(m_window->notices()->currentText().isEmpty());
    EXPECT_EQ(bar(), "Add to queue!");
    chooseFile(QStringLiteral("quiet1.xlsx"));
    EXPECT_EQ(bar(), "Add to queue");
    addTask(QStringLiteral("quiet1.xlsx"));
    addTask(QStringLiteral("abort2.xlsx"));
    addTask(QStringLiteral("quiet3.xlsx"));
    EXPECT_EQ(bar(), "Start processing | Tasks: 3 | Add to queue!");
    EXPECT_TRUE(m_page->progress()->isHidden());

    // The second task waits for an abort: busy, counted, abortable.
    m_panel->startButton()->click();
    ASSERT_TRUE(waitUntil([&] { return m_page->controller().model().abortPort().has_value(); }));
    drainAll();
    EXPECT_EQ(bar(), "crumbs | Tasks: 2/3 | Abort processing");
    EXPECT_FALSE(m_page->progress()->isHidden());
    auto *picker = qobject_cast<QVLocalePicker *>(m_page->localePicker());
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->isDisabled());
    m_panel->abortButton()->click();
    EXPECT_EQ(bar(), "crumbs | Abort processing!");
    EXPECT_TRUE(queue().isEmpty());
    ASSERT_TRUE(
        waitUntil([&] { return !busy().isBusy() && !m_page->controller().isPassActive(); }));
    drainAll();
    EXPECT_EQ(bar(), "Add to queue!");
    EXPECT_TRUE(m_page->progress()->isHidden());
    EXPECT_FALSE(qobject_cast<QVLocalePicker *>(m_page->localePicker())->isDisabled());
    EXPECT_EQ(m_window->notices()->currentText(), QStringLiteral("Ready..."));
    EXPECT_TRUE(m_window->notices()->isVisible());
    // It lies over the footer: while the keyboard is on one of the footer's buttons it stands
    // aside.
    m_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get(), test::kReadyWaitMs));
    QVIconButton *feedback = nullptr;
    for (auto *button : m_page->findChildren<QVIconButton *>()) {
        if (button->accessibleName() == QStringLiteral("Feedback")) {
            feedback = button;
        }
    }
    ASSERT_TRUE(feedback);
    feedback->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(m_window->notices()->isVisible());
    m_page->findChild<QVLogViewer *>()->setFocus(Qt::BacktabFocusReason);
    EXPECT_TRUE(m_window->notices()->isVisible());
    // It stands beside the window's content and wears the content's theme, dark mode too.
    const auto noticeColour = [&] {
        return m_window->notices()->grab().toImage().pixelColor(1, 1).name();
    };
    const auto snackBar = [&] {
        return QVThemeScope::of(m_page)->snackBarTheme.backgroundColor.value().name();
    };
    EXPECT_EQ(noticeColour(), snackBar());
    QVProvider<QVDarkModeModel>::of(m_page)->toggleMode();
    drainAll();
    ASSERT_EQ(QVThemeScope::of(m_page)->brightness(), QVBrightness::dark);
    EXPECT_EQ(noticeColour(), snackBar());
    QVProvider<QVDarkModeModel>::of(m_page)->toggleMode();
    drainAll();

    // A failing job: the red toast, the crumb row ends with Error, the queue keeps the task.
    addTask(QStringLiteral("range.xlsx"));
    m_panel->startButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !m_page->controller().isPassActive(); }));
    drainAll();
    // The failed task's parameters stay in the form, which is valid.
    EXPECT_EQ(bar(), "crumbs | Start processing | Tasks: 1 | Add to queue");
    EXPECT_TRUE(m_panel->crumbRow()->text().endsWith(QStringLiteral("Error")));
    EXPECT_EQ(m_window->toasts()->currentText(), QStringLiteral("Index out of range"));
    // One controller for the page's whole life.
    EXPECT_EQ(&m_page->controller(), controller);

    // Start again: no task is left to run, so the summary shows, and the failed task stands in
    // it with its errors, not as "ok".
    m_panel->startButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !m_page->controller().isPassActive(); }));
    drainAll();
    QStringList summary;
    for (const QVLogInfo &entry : WorkerRunnerModel::store().items()) {
        summary << entry.message();
    }
    ASSERT_FALSE(summary.isEmpty());
    EXPECT_EQ(summary.first(), QStringLiteral("range.xlsx"));
    EXPECT_FALSE(summary.contains(QStringLiteral("ok"))) << summary.join(" | ").toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("Index out of range")))
        << summary.join(" | ").toStdString();
}

// A bar control that goes while it has the keyboard hands it on to one that can be seen: Add
// turned disabled to Start, Start to the log and then to Abort once it shows, Abort once pressed
// back to the log; the ring goes along only when the keyboard had brought it.
TEST_F(Shell, TheKeyboardStandsOnAShownControlThroughARun)
{
    m_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get(), test::kReadyWaitMs));
    const auto keyboardOn = [](QWidget *widget) {
        return qvEffectiveFocusWidget() == widget && qvFocusRingWidget() == widget
            && widget->isVisible();
    };
    QVLogViewer *log = m_panel->logViewer();
    chooseFile(QStringLiteral("quiet1.xlsx"));
    m_panel->refresh();
    m_panel->addButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(m_panel->addButton(), Qt::Key_Return);
    drainAll();
    EXPECT_TRUE(keyboardOn(m_panel->startButton()));
    addTask(QStringLiteral("abort2.xlsx"));
    ASSERT_TRUE(keyboardOn(m_panel->startButton()));

    QTest::keyClick(m_panel->startButton(), Qt::Key_Return);
    drainAll();
    EXPECT_TRUE(m_panel->startButton()->isHidden());
    EXPECT_TRUE(keyboardOn(log) || keyboardOn(m_panel->abortButton()));
    ASSERT_TRUE(waitUntil([&] { return m_page->controller().model().abortPort().has_value(); }));
    drainAll();
    // Asserted: the job waits for the abort that this press sends.
    ASSERT_TRUE(keyboardOn(m_panel->abortButton()));
    QTest::keyClick(m_panel->abortButton(), Qt::Key_Return);
    drainAll();
    EXPECT_FALSE(m_panel->abortButton()->hasAction());
    EXPECT_TRUE(keyboardOn(log));
    // The aborted pass leaves no task, so neither Start nor the queue button: the log keeps it.
    ASSERT_TRUE(
        waitUntil([&] { return !busy().isBusy() && !m_page->controller().isPassActive(); }));
    drainAll();
    EXPECT_TRUE(keyboardOn(log));

    // Pressed with the keyboard while the mouse had put the focus there: no ring comes. Once
    // the pass is over the keyboard is back on Start.
    addTask(QStringLiteral("hold3.xlsx"));
    auto release = qScopeGuard([] { test::releaseHold(); });
    m_panel->startButton()->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(qvFocusRingWidget(), nullptr);
    QTest::keyClick(m_panel->startButton(), Qt::Key_Space);
    drainAll();
    EXPECT_EQ(qvEffectiveFocusWidget(), log);
    EXPECT_EQ(qvFocusRingWidget(), nullptr);
    release.dismiss();
    test::releaseHold();
    ASSERT_TRUE(waitUntil([&] { return !m_page->controller().isPassActive(); }));
    drainAll();
    EXPECT_EQ(qvEffectiveFocusWidget(), m_panel->startButton());
    EXPECT_EQ(qvFocusRingWidget(), nullptr);
}

TEST_F(Shell, TheQueueListSelectsRemovesAndReordersByDrag)
{
    for (const char *name : { "a.xlsx", "b.xlsx", "c.xlsx" }) {
        addTask(QString::fromLatin1(name));
    }
    m_panel->queueButton()->click();
    drainAll();
    QueueListView *list = m_panel->queueList();
    ASSERT_TRUE(list);
    QueueListModel *model = list->queueModel();
    const auto names = [&] {
        QStringList result;
        for (int row = 0; row < model->rowCount(); ++row) {
            result << model->index(row).data().toString();
        }
        return result;
    };
    EXPECT_EQ(names(), (QStringList { "a.xlsx", "b.xlsx", "c.xlsx" }));
    EXPECT_EQ(list->height(), 3 * QueueListView::kRowHeight);
    // The list opens upwards, flush with the queue button's right edge, 20 pixels above it.
    const QPoint listCorner = list->mapTo(list->window(), list->rect().bottomRight());
    const QPoint buttonCorner =
        m_panel->queueButton()->mapTo(list->window(), m_panel->queueButton()->rect().topRight());
    EXPECT_EQ(listCorner.x(), buttonCorner.x());
    EXPECT_EQ(listCorner.y(), buttonCorner.y() - 20 - 1);

    list->selectRow(1);
    drainAll();
    ASSERT_TRUE(m_form->file());
    EXPECT_TRUE(m_form->file()->endsWith(QStringLiteral("/b.xlsx")));
    EXPECT_TRUE(model->index(1).data(Qt::UserRole).toBool());
    EXPECT_FALSE(model->index(0).data(Qt::UserRole).toBool());

    // Qt drops the first row before row 3 (past the last): it ends last.
    std::unique_ptr<QMimeData> dragged(model->mimeData({ model->index(0) }));
    EXPECT_TRUE(model->dropMimeData(dragged.get(), Qt::MoveAction, 3, 0, {}));
    EXPECT_EQ(names(), (QStringList { "b.xlsx", "c.xlsx", "a.xlsx" }));
    // The last row dropped before row 0 ends first; dropped on its own place nothing moves.
    dragged.reset(model->mimeData({ model->index(2) }));
    EXPECT_TRUE(model->dropMimeData(dragged.get(), Qt::MoveAction, 0, 0, {}));
    EXPECT_EQ(names(), (QStringList { "a.xlsx", "b.xlsx", "c.xlsx" }));
    dragged.reset(model->mimeData({ model->index(1) }));
    EXPECT_TRUE(model->dropMimeData(dragged.get(), Qt::MoveAction, 2, 0, {}));
    EXPECT_EQ(names(), (QStringList { "a.xlsx", "b.xlsx", "c.xlsx" }));

    // By keyboard: the row that Delete removes wears the focus ring while the keyboard is on
    // the list.
    const QRect second = list->visualRect(model->index(1));
    list->setCurrentIndex(model->index(1));
    qvMarkKeyboardFocus(nullptr);
    const QImage unringed = list->viewport()->grab(second).toImage();
    qvMarkKeyboardFocus(list);
    ASSERT_EQ(qvFocusRingWidget(), list);
    EXPECT_NE(list->viewport()->grab(second).toImage(), unringed);
    QTest::keyClick(list, Qt::Key_Delete);
    drainAll();
    EXPECT_EQ(names(), (QStringList { "a.xlsx", "c.xlsx" }));
    // The next row takes the removed one's place under the keyboard, and the list shrinks to
    // its rows with its corner where it was.
    EXPECT_EQ(list->currentIndex().row(), 1);
    EXPECT_EQ(list->height(), 2 * QueueListView::kRowHeight);
    EXPECT_EQ(list->mapTo(list->window(), list->rect().bottomRight()), listCorner);
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(list->currentIndex().row(), 0);
    queue().add(std::make_shared<QueueItemProvider>([&] {
        auto form = m_form->copy();
        form->setFile(m_dir.file(QStringLiteral("b.xlsx")));
        return form;
    }()));
    queue().reorder(2, 1);
    drainAll();
    ASSERT_EQ(names(), (QStringList { "a.xlsx", "b.xlsx", "c.xlsx" }));

    list->removeRow(0);
    drainAll();
    EXPECT_EQ(names(), (QStringList { "b.xlsx", "c.xlsx" }));
    EXPECT_TRUE(pkg_widgets::modalEntry(WorkerRunnerView::kQueueListTag));
    list->removeRow(0);
    list->removeRow(0);
    drainAll();
    EXPECT_TRUE(queue().isEmpty());
    EXPECT_FALSE(pkg_widgets::modalEntry(WorkerRunnerView::kQueueListTag));
}

// The list is as high as ten rows at most; it scrolls beyond that, and shrinks only once fewer
// than ten tasks are left.
TEST_F(Shell, TheQueueListIsAsHighAsItsRowsUpToTen)
{
    for (int i = 1; i <= 12; ++i) {
        addTask(QStringLiteral("quiet%1.xlsx").arg(i));
    }
    m_panel->queueButton()->click();
    drainAll();
    QueueListView *list = m_panel->queueList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->height(), 420);
    EXPECT_GT(list->verticalScrollBar()->maximum(), 0);
    list->removeRow(0);
    list->removeRow(0);
    drainAll();
    EXPECT_EQ(list->height(), 420);
    list->removeRow(0);
    drainAll();
    EXPECT_EQ(list->height(), 9 * QueueListView::kRowHeight);
    EXPECT_EQ(list->verticalScrollBar()->maximum(), 0);
}

// Where a point of a widget of the application shows in the window: the application is
// embedded in the feedback overlay's scene.
QPoint shownAt(FeedbackOverlay &overlay, QWidget *inside, QPoint point)
{
    FeedbackWidget *feedback = overlay.feedbackWidget();
    QGraphicsProxyWidget *proxy = feedback->applicationProxy();
    const QPointF inApp = inside->mapTo(proxy->widget(), point);
    QGraphicsView *view = feedback->view();
    const QPoint inView = view->mapFromScene(proxy->mapToScene(inApp));
    return view->viewport()->mapTo(view->window(), inView);
}

// A left-button drag from `from` to `to` in the window, in steps, as the window system
// delivers it. A drag that scrolls moves the content at the scroller's next frame: with `moved`
// the button is held until it tells that the content has followed.
void dragInWindow(QWindow *window, QPoint from, QPoint to, const std::function<bool()> &moved = {})
{
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    constexpr int kSteps = 12;
    for (int i = 1; i <= kSteps; ++i) {
        QTest::mouseMove(window, from + (to - from) * i / kSteps, 20);
    }
    if (moved) {
        waitUntil(moved);
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, to, 20);
    drainAll();
}

// The task queue's list, recording the row drags it starts instead of running them.
class RecordingQueueList : public QueueListView
{
public:
    using QueueListView::QueueListView;

    int dragsStarted = 0;

protected:
    void startDrag(Qt::DropActions) override { ++dragsStarted; }
};

TEST_F(Shell, ADragScrollsTheLogAndKeepsItsMeaningElsewhere)
{
    // The queue's rows move by dragging: its list is left to do so.
    for (const char *name : { "a.xlsx", "b.xlsx", "c.xlsx" }) {
        addTask(QString::fromLatin1(name));
    }
    m_panel->queueButton()->click();
    drainAll();
    QueueListView *queueList = m_panel->queueList();
    ASSERT_TRUE(queueList && queueList->isVisible());
    EXPECT_FALSE(QScroller::hasScroller(queueList->viewport()));
    pkg_widgets::removeAllModals();
    drainAll();
    // A press on a row and a move start the row's drag, whichever row it is.
    for (int row = 0; row < 3; ++row) {
        RecordingQueueList rows(QVProvider<QueueProvider>::of(m_panel), {});
        rows.resize(QueueListView::kWidth, 3 * QueueListView::kRowHeight);
        rows.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&rows, qv::test::kReadyWaitMs));
        const QPoint from = rows.visualRect(rows.queueModel()->index(row)).center()
            - QPoint(QueueListView::kWidth / 4, 0);
        const QPoint to =
            from + QPoint(0, row < 2 ? QueueListView::kRowHeight : -QueueListView::kRowHeight);
        dragInWindow(rows.windowHandle(), rows.viewport()->mapTo(&rows, from),
            rows.viewport()->mapTo(&rows, to));
        EXPECT_EQ(rows.dragsStarted, 1) << "row " << row;
    }

    FeedbackOverlay &overlay = *m_window->findChild<FeedbackOverlay *>();
    QWindow *window = m_window->windowHandle();
    for (int i = 0; i < 300; ++i) {
        QVLogViewerStore::instance().actions().add(QVLogInfo(QStringLiteral("line %1").arg(i)));
    }
    drainAll();
    QPointer<QVLogViewer> viewer = m_page->findChild<QVLogViewer *>();
    ASSERT_TRUE(viewer);
    QPointer<QWidget> log = viewer->scrollContainer()->viewport();
    QScrollBar *logBar = viewer->scrollContainer()->verticalScrollBar();
    ASSERT_GT(logBar->maximum(), 0);
    ASSERT_EQ(logBar->value(), 0);
    const auto low = [&] {
        return shownAt(overlay, log, { log->width() / 2, log->height() - 10 });
    };
    const auto high = [&] { return shownAt(overlay, log, { log->width() / 2, 10 }); };

    // In the feedback overlay a drag over the log draws, and the log stays where it is.
    FeedbackButton *button = nullptr;
    for (QWidget *widget : m_page->findChildren<QWidget *>()) {
        if (auto *found = dynamic_cast<FeedbackButton *>(widget)) {
            button = found;
        }
    }
    ASSERT_TRUE(button);
    button->open();
    FeedbackWidget &feedback = *overlay.feedbackWidget();
    ASSERT_TRUE(waitUntil([&] { return feedback.animationValue() == 1.0; }));
    drainAll();
    ASSERT_EQ(feedback.mode(), FeedbackMode::draw);
    dragInWindow(window, low(), high());
    EXPECT_EQ(feedback.painterController().strokeCount(), 1);
    EXPECT_EQ(logBar->value(), 0);

    // The note field selects its text.
    QPlainTextEdit *note = feedback.sheet()->content()->noteField();
    note->setPlainText(QStringLiteral("The Start button hides behind the queue.\n").repeated(30));
    ASSERT_GT(note->verticalScrollBar()->maximum(), 0) << "a note long enough to scroll";
    QWidget *field = note->viewport();
    const int line = note->cursorRect(QTextCursor(note->document())).center().y();
    dragInWindow(window, field->mapTo(m_window.get(), QPoint(2, line)),
        field->mapTo(m_window.get(), QPoint(field->width() - 4, line)));
    EXPECT_GT(note->textCursor().selectedText().size(), 10);

    // With the overlay closed, a drag on the log scrolls it.
    feedback.onClose();
    ASSERT_TRUE(waitUntil([&] { return !feedback.showParts(); }));
    drainAll();
    ASSERT_TRUE(viewer && log);
    dragInWindow(window, low(), high(), [&] { return logBar->value() > 0; });
    EXPECT_GT(logBar->value(), 0);
    QVLogViewerStore::instance().actions().clear();
    drainAll();
}

// Whether the held job has said so from the worker thread: it is there, waiting for its release.
bool jobIsHeld()
{
    const QList<QVLogInfo> &log = QVLogViewerStore::instance().items();
    return std::any_of(log.begin(), log.end(),
        [](const QVLogInfo &entry) { return entry.message() == QLatin1String("held"); });
}

// Every interface below `root`, depth first.
void collectAccessible(QAccessibleInterface *root, QList<QAccessibleInterface *> &into)
{
    if (!root || into.size() > 5000) {
        return;
    }
    into << root;
    for (int i = 0; i < root->childCount(); ++i) {
        collectAccessible(root->child(i), into);
    }
}

QAccessibleInterface *findAccessible(QWidget *root, QAccessible::Role role, const QString &name)
{
    QList<QAccessibleInterface *> all;
    collectAccessible(QAccessible::queryAccessibleInterface(root), all);
    for (QAccessibleInterface *iface : all) {
        if (iface->role() == role && iface->text(QAccessible::Name) == name) {
            return iface;
        }
    }
    return nullptr;
}

// The controls shown in the window that a screen reader cannot name or use, one line each.
QStringList unusableControls(QWidget *window)
{
    QList<QAccessibleInterface *> all;
    collectAccessible(QAccessible::queryAccessibleInterface(window), all);
    QStringList found;
    for (QAccessibleInterface *iface : all) {
        const QAccessible::Role role = iface->role();
        const bool acts = role == QAccessible::Button || role == QAccessible::ListItem
            || role == QAccessible::ComboBox || role == QAccessible::CheckBox;
        const bool named = acts || role == QAccessible::List || role == QAccessible::ProgressBar
            || role == QAccessible::Animation;
        if (!named || iface->state().invisible) {
            continue;
        }
        const QString what = QStringLiteral("%1 %2").arg(int(role)).arg(iface->object()
                ? QString::fromLatin1(iface->object()->metaObject()->className())
                : QStringLiteral("row"));
        if (iface->text(QAccessible::Name).trimmed().isEmpty()) {
            found << what + QStringLiteral(" has no name");
        }
        if (acts && !iface->state().disabled
            && (!iface->actionInterface() || iface->actionInterface()->actionNames().isEmpty())) {
            found << what + QStringLiteral(" has no action");
        }
        if (role == QAccessible::ProgressBar && !iface->valueInterface()) {
            found << what + QStringLiteral(" has no value");
        }
    }
    return found;
}

TEST_F(Shell, EveryControlIsNamedAndUsableByAScreenReader)
{
    addTask(QStringLiteral("a.xlsx"));
    addTask(QStringLiteral("b.xlsx"));
    m_panel->queueButton()->click();
    drainAll();
    EXPECT_EQ(unusableControls(m_window.get()), QStringList());
    // The kit's controls speak the page's language, not the process's.
    EXPECT_TRUE(findAccessible(m_window.get(), QAccessible::List, QStringLiteral("Log")));

    // A row's press selects its task; its trash button removes it.
    QAccessibleInterface *row = findAccessible(m_window.get(), QAccessible::ListItem, "b.xlsx");
    ASSERT_TRUE(row && row->actionInterface());
    row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(waitUntil([&] { return m_form->file() && m_form->file()->endsWith("/b.xlsx"); }));
    row = findAccessible(m_window.get(), QAccessible::ListItem, "b.xlsx");
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->state().selected);
    ASSERT_EQ(row->childCount(), 1);
    EXPECT_EQ(
        row->child(0)->text(QAccessible::Name), QStringLiteral("Remove b.xlsx from the queue"));
    QAccessibleInterface *trash =
        findAccessible(m_window.get(), QAccessible::Button, "Remove a.xlsx from the queue");
    ASSERT_TRUE(trash && trash->actionInterface());
    trash->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(waitUntil([&] { return queue().items().size() == 1; }));
    EXPECT_TRUE(queue().items()[0]->formParameters().file()->endsWith("/b.xlsx"));

    // During a run: the counter, the progress box and its bars.
    pkg_widgets::removeAllModals();
    queue().clear();
    drainAll();
    addTask(QStringLiteral("hold.xlsx"));
    m_panel->startButton()->click();
    ASSERT_TRUE(waitUntil([&] { return m_page->controller().isRunning() && busy().isBusy(); }));
    drainAll();
    EXPECT_EQ(unusableControls(m_window.get()), QStringList());
    EXPECT_TRUE(
        findAccessible(m_window.get(), QAccessible::ProgressBar, QStringLiteral("Progress")));
    test::releaseHold();
    ASSERT_TRUE(waitUntil([&] { return !m_page->controller().isPassActive(); }));
}

TEST_F(Shell, ClosingTheWindowDuringARunAbortsAndDoesNotWaitForTheJob)
{
    addTask(QStringLiteral("hold.xlsx"));
    addTask(QStringLiteral("quiet.xlsx"));
    QVLogViewerStore::instance().actions().clear();
    m_panel->startButton()->click();
    // The job must be on the worker thread, held, before the window closes: the pass counts
    // as running from the moment it hands the job over.
    ASSERT_TRUE(waitUntil(
        [&] { return m_page->controller().isRunning() && busy().isBusy() && jobIsHeld(); }));
    m_window->close();
    // The pass is aborted: nothing more is started, and the worker is not waited for.
    EXPECT_TRUE(queue().isEmpty());
    EXPECT_FALSE(BackgroundWorker::instance().finish(std::chrono::milliseconds(50)));
    test::releaseHold();
    EXPECT_TRUE(BackgroundWorker::instance().finish(std::chrono::seconds(30)));
    ASSERT_TRUE(waitUntil([&] { return !m_page->controller().isPassActive(); }));
    EXPECT_FALSE(QFile::exists(m_dir.file(QStringLiteral("quiet.log"))));
}

// A terminate, interrupt or hang-up signal (a `kill`, Ctrl+C, a logout) closes the window as its
// close button does: the pass under way is aborted, and the process lives on to end the job.
TEST_F(Shell, ATerminatingSignalClosesTheWindowAsItsCloseButtonDoes)
{
    addTask(QStringLiteral("hold.xlsx"));
    addTask(QStringLiteral("quiet.xlsx"));
    QVLogViewerStore::instance().actions().clear();
    m_panel->startButton()->click();
    ASSERT_TRUE(waitUntil([&] { return m_page->controller().isRunning() && jobIsHeld(); }));
    ASSERT_EQ(::raise(SIGTERM), 0);
    EXPECT_TRUE(waitUntil([&] { return !m_window->isVisible(); }));
    EXPECT_TRUE(queue().isEmpty());
    test::releaseHold();
    EXPECT_TRUE(BackgroundWorker::instance().finish(std::chrono::seconds(30)));
    ASSERT_TRUE(waitUntil([&] { return !m_page->controller().isPassActive(); }));
    EXPECT_FALSE(QFile::exists(m_dir.file(QStringLiteral("quiet.log"))));

    for (const int number : { SIGINT, SIGHUP }) {
        SCOPED_TRACE(number);
        m_window->show();
        ASSERT_TRUE(waitUntil([&] { return m_window->isVisible(); }));
        ASSERT_EQ(::raise(number), 0);
        EXPECT_TRUE(waitUntil([&] { return !m_window->isVisible(); }));
    }
}

// The about box opens a window of its own, outside the page's theme scope: in light and dark
// mode alike its texts stand out from its background.
TEST_F(Shell, TheAboutBoxIsReadableInLightAndDark)
{
    auto *about = m_page->findChild<QVAbout *>();
    ASSERT_TRUE(about);
    for (int mode = 0; mode < 2; ++mode) {
        QPointer<QVAboutDialog> dialog = about->open();
        drainAll();
        const QImage image = dialog->grab().toImage();
        const QColor background = image.pixelColor(2, 2);
        for (auto *text : dialog->findChildren<QVText *>()) {
            const QColor colour =
                text->effectiveStyle().color.value_or(text->palette().color(QPalette::WindowText));
            EXPECT_GE(ColorExtension::contrastRatio(colour, background), 4.5)
                << (mode ? "dark: " : "light: ") << text->text().toStdString() << " on "
                << background.name().toStdString();
        }
        // So does the page of licences it opens, a window of its own in turn.
        QPointer<QVLicensePage> licences = dialog->openLicenses();
        drainAll();
        const QPalette palette = licences->palette();
        EXPECT_EQ(palette.color(QPalette::Window), background);
        EXPECT_GE(ColorExtension::contrastRatio(
                      palette.color(QPalette::Text), palette.color(QPalette::Base)),
            4.5);
        licences->close();
        dialog->close();
        drainAll();
        QVProvider<QVDarkModeModel>::of(m_page)->toggleMode();
        drainAll();
    }
}

// In light mode the feedback overlay wears the brand: its note field's focus line and its
// selection take the brand's primary colour, not the overlay's default purple.
TEST_F(Shell, TheFeedbackOverlaysLightLookComesFromTheBrand)
{
    FeedbackOverlay &overlay = *m_window->findChild<FeedbackOverlay *>();
    const FeedbackThemeData &theme = overlay.themeData();
    EXPECT_EQ(theme.brightness, FeedbackBrightness::light);
    EXPECT_EQ(theme.colorScheme.primary, QColor(0x00, 0x5C, 0xB2));
    EXPECT_EQ(theme.palette().color(QPalette::Highlight), QColor(0x00, 0x5C, 0xB2));
}

// Feedback is kept in a data folder of the test's own while `data` lives: other tests keep
// feedback too.
auto keepFeedbackIn(const TempDir &data)
{
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    return qScopeGuard([dataHome] { qputenv("XDG_DATA_HOME", dataHome); });
}

QStringList keptFeedbackFiles()
{
    return QDir(ShellMail::keptFeedbackFolder())
        .entryList({ QStringLiteral("feedback-*") }, QDir::Files, QDir::Name);
}

// A start of the shell whose mail goes to `relay`, with its timers held by `timers`.
ShellWindow *startWithMailRelay(
    const QString &title, const QTcpServer &relay, QVManualTimerSource &timers)
{
    SimpleRunnerOptions options;
    options.title = title;
    options.feedbackData = { QStringLiteral("no-reply@maker.test"),
        QStringLiteral("desk@maker.test"), {} };
    MailSettings mail;
    mail.host = QStringLiteral("127.0.0.1");
    mail.port = relay.serverPort();
    options.mailSettings = mail;
    options.timerSource = &timers;
    return simpleRunner<TestForm>(std::make_shared<TestForm>(), options);
}

// Opens the feedback overlay from the page's button and types `note` into its field; returns
// the submit button.
QPushButton *typeFeedback(SimpleRunnerPage &page, FeedbackOverlay &overlay, const QString &note)
{
    for (QWidget *widget : page.findChildren<QWidget *>()) {
        if (auto *button = dynamic_cast<FeedbackButton *>(widget)) {
            button->open();
        }
    }
    drainAll();
    FeedbackBottomSheet *sheet = overlay.feedbackWidget()->sheet();
    if (!overlay.controller().visible() || !sheet) {
        ADD_FAILURE() << "the feedback overlay did not open";
        return nullptr;
    }
    QPlainTextEdit *field = sheet->content()->noteField();
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(field, note);
    return sheet->content()->submitButton();
}

// The note is on disk from the press of submit on; the screenshot joins that same item, and
// when the relay cannot be reached the notice names it.
TEST_F(Shell, FeedbackThatCannotBeSentIsKeptAndTheNoticeSaysWhere)
{
    TempDir data;
    const auto restore = keepFeedbackIn(data);
    FeedbackOverlay &overlay = *m_window->findChild<FeedbackOverlay *>();
    QPushButton *submit =
        typeFeedback(*m_page, overlay, QStringLiteral("the <b>Start</b> button hides"));
    ASSERT_TRUE(submit);
    QTest::mouseClick(submit, Qt::LeftButton);
    const QStringList atPress = keptFeedbackFiles();
    ASSERT_EQ(atPress.size(), 1) << atPress.join(QLatin1Char(' ')).toStdString();
    ASSERT_TRUE(atPress[0].endsWith(QStringLiteral(".txt")));

    // Nothing listens on the relay's port here: the mail fails, the note stays kept.
    ASSERT_TRUE(waitUntil([&] { return !m_window->notices()->currentText().isEmpty(); }));
    EXPECT_FALSE(overlay.controller().visible());
    const QString notice = m_window->notices()->currentText();
    const qsizetype at = notice.indexOf(QStringLiteral("\nYour feedback was kept in "));
    ASSERT_GT(at, 0) << notice.toStdString();
    const QString noteFile = notice.mid(at + 27);
    EXPECT_EQ(QFileInfo(noteFile).fileName(), atPress[0]);
    QFile kept(noteFile);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kept.readAll().endsWith("\n\nthe <b>Start</b> button hides\n"));
    // One submission, one kept item: the note and its screenshot.
    const QString base = atPress[0].chopped(4);
    EXPECT_EQ(keptFeedbackFiles(), (QStringList { base + ".png", base + ".txt" }));
    QImage screenshot;
    EXPECT_TRUE(screenshot.load(QDir(ShellMail::keptFeedbackFolder()).filePath(base + ".png")));
}

// A window closed right after Submit, before the wait and the screenshot are over, loses
// nothing: the note is kept, and the next start mails it.
TEST_F(Shell, FeedbackSubmittedAsTheWindowClosesIsKeptAndTheNextStartSendsIt)
{
    TempDir data;
    const auto restore = keepFeedbackIn(data);
    FeedbackOverlay &overlay = *m_window->findChild<FeedbackOverlay *>();
    QPushButton *submit = typeFeedback(*m_page, overlay, QStringLiteral("Start hides"));
    ASSERT_TRUE(submit);
    QTest::mouseClick(submit, Qt::LeftButton);
    m_window.reset();
    drainAll();
    const QStringList files = keptFeedbackFiles();
    ASSERT_EQ(files.size(), 1) << files.join(QLatin1Char(' ')).toStdString();
    const QString noteFile = QDir(ShellMail::keptFeedbackFolder()).filePath(files[0]);
    QFile kept(noteFile);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kept.readAll().endsWith("\n\nStart hides\n"));

    // The next start, with a relay that takes the connection and says nothing: the kept note
    // goes to it, and stays until a relay has taken it.
    QTcpServer relay;
    ASSERT_TRUE(relay.listen(QHostAddress::LocalHost));
    QVManualTimerSource timers;
    std::unique_ptr<ShellWindow> next(
        startWithMailRelay(QStringLiteral("TEST - next start"), relay, timers));
    EXPECT_TRUE(waitUntil([&] { return relay.hasPendingConnections(); }));
    EXPECT_EQ(keptFeedbackFiles(), files);
    next.reset();
    drainAll();
}

TEST(ShellStart, AMissingToolGivesTheFailedScreenWithEachHintOnce)
{
    TempDir empty;
    QVExecutableLookup::setSearchPaths(QVSearchPaths { empty.path(), empty.path(), empty.path() });
    SimpleRunnerOptions options;
    options.title = QStringLiteral("TEST - no tools");
    options.localServices = { LocalService::exif, LocalService::exif, LocalService::pdfInfo };
    MailSettings mail;
    mail.host = QStringLiteral("127.0.0.1");
    mail.port = 9;
    options.mailSettings = mail;
    std::unique_ptr<ShellWindow> window(
        simpleRunner<TestForm>(std::make_shared<TestForm>(), options));
    QVExecutableLookup::setSearchPaths(std::nullopt);
    drainAll();
    auto *failed = dynamic_cast<QVFailedApplication *>(window->root());
    ASSERT_TRUE(failed);
    EXPECT_FALSE(window->app());
    const QString message = failed->messageLabel()->text();
    EXPECT_EQ(message.count(QStringLiteral("brew install exiftool")), 1) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("brew install poppler"))) << message.toStdString();
    EXPECT_EQ(window->windowTitle(), options.title);
    EXPECT_GE(window->minimumSize().width(), 1280);
    setUncaughtExceptionHook({});
}

// Feedback that an earlier run kept goes out at start-up; it stays until a relay takes it.
TEST(ShellStart, FeedbackKeptByAnEarlierRunIsSentAtStart)
{
    TempDir data;
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", dataHome); });
    ASSERT_TRUE(QDir().mkpath(ShellMail::keptFeedbackFolder()));
    const QString note = ShellMail::keptFeedbackFolder() + QStringLiteral("/feedback-1.txt");
    QFile file(note);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("pkg_test/1.2.3/anna@mac-1 (linux)\n\nmy note\n");
    file.close();
    // A relay that takes the connection and says nothing.
    QTcpServer relay;
    ASSERT_TRUE(relay.listen(QHostAddress::LocalHost));
    QVManualTimerSource timers;
    std::unique_ptr<ShellWindow> window(
        startWithMailRelay(QStringLiteral("TEST - kept feedback"), relay, timers));
    EXPECT_TRUE(waitUntil([&] { return relay.hasPendingConnections(); }));
    EXPECT_TRUE(QFile::exists(note));
    window.reset();
    drainAll();
    setUncaughtExceptionHook({});
}

// The switch from the waiting page, with a stand-in for the SQL socket program: a "mono" on the
// tool search path that writes its arguments, prints what the test gives it and runs until it
// gets the terminate signal, which it notes. Time moves only when the test says so.
class ShellSwitch : public ::testing::Test
{
protected:
    void TearDown() override
    {
        m_window.reset();
        drainAll();
        QVExecutableLookup::setSearchPaths(std::nullopt);
        LocalServices::resetThreadInstances();
        setUncaughtExceptionHook({});
    }

    void startShell(QList<LocalService> services, const QByteArray &programSays = {})
    {
        QFile mono(m_tools.file(QStringLiteral("mono")));
        ASSERT_TRUE(mono.open(QIODevice::WriteOnly));
        mono.write("#!/bin/sh\n"
                   "out='"
            + m_tools.path().toUtf8()
            + "'\n"
              "sleep 600 & child=$!\n"
              "trap 'kill $child; echo stopped > \"$out/stopped\"; exit 0' TERM\n"
              "echo \"$@\" > \"$out/arguments\"\n"
              "printf '%s' '"
            + programSays
            + "'\n"
              "wait $child\n");
        mono.close();
        mono.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(QDir().mkpath(m_program.file(QStringLiteral("bin/macos"))));
        QFile program(m_program.file(QStringLiteral("bin/macos/Querlink.exe")));
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        program.close();
        QVExecutableLookup::setSearchPaths(
            QVSearchPaths { m_tools.path(), m_tools.path(), m_tools.path() });
        m_service = std::make_unique<SqlQueryService>(
            SqlQueryService::Options { .executableFolder = m_tools.path(),
                .socketConnectionFolder = m_program.path(),
                .delay = [this](int milliseconds, std::function<void()> then) {
                    m_timers.start(milliseconds, std::move(then));
                } });

        QVPreferences::setLocation(m_tools.file(QStringLiteral("preferences.ini")));
        SimpleRunnerOptions options;
        options.title = QStringLiteral("TEST - switch");
        options.localServices = std::move(services);
        options.worker = test::testWorker();
        MailSettings mail;
        mail.host = QStringLiteral("127.0.0.1");
        mail.port = 9;
        options.mailSettings = mail;
        options.timerSource = &m_timers;
        options.sqlQueryService = m_service.get();
        m_window.reset(simpleRunner<TestForm>(std::make_shared<TestForm>(), options));
        ASSERT_TRUE(m_window->app());
        drainAll();
    }

    bool waiting() const { return !m_window->app()->isReady() && !m_window->app()->runnerPage(); }

    bool stopped() const { return QFile::exists(m_tools.file(QStringLiteral("stopped"))); }

    // A stand-in for the package manager on the tool search path: it notes its process id, waits
    // until the test writes "release" or some 20 seconds have passed, and then lists one
    // outdated package.
    void writeBrew(bool released)
    {
        if (released) {
            QFile(m_tools.file(QStringLiteral("release"))).open(QIODevice::WriteOnly);
        }
        QFile brew(m_tools.file(QStringLiteral("brew")));
        ASSERT_TRUE(brew.open(QIODevice::WriteOnly));
        brew.write("#!/bin/sh\n"
                   "dir=$(dirname \"$0\")\n"
                   "echo $$ > \"$dir/brew.pid\"\n"
                   "i=0\n"
                   "while [ ! -e \"$dir/release\" ] && [ $i -lt 400 ]; do\n"
                   "  sleep 0.05; i=$((i + 1))\n"
                   "done\n"
                   "echo node\n");
        brew.close();
        brew.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The process id the package manager's stand-in wrote; 0 until it has.
    int brewPid() const
    {
        QFile file(m_tools.file(QStringLiteral("brew.pid")));
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 0;
    }

    // Whether the package manager's stand-in has started and not yet ended.
    bool brewRunning() const { return brewPid() > 0 && ::kill(brewPid(), 0) == 0; }

    QVManualTimerSource m_timers;
    TempDir m_tools;
    TempDir m_program;
    std::unique_ptr<SqlQueryService> m_service;
    std::unique_ptr<ShellWindow> m_window;
};

TEST_F(ShellSwitch, WithoutTheSqlProgramTheRunnerPageComesOneSecondAfterSetUp)
{
    startShell({});
    EXPECT_TRUE(waiting());
    m_timers.advance(999);
    EXPECT_TRUE(waiting());
    m_timers.advance(1);
    EXPECT_TRUE(m_window->app()->isReady());
    EXPECT_TRUE(m_window->app()->runnerPage());
    // Not needed, not started, and nothing to stop.
    EXPECT_FALSE(QFile::exists(m_tools.file(QStringLiteral("arguments"))));
    EXPECT_EQ(m_service->processId(), -1);
}

TEST_F(ShellSwitch, TheSqlProgramStartsBeforeTheRunnerPageAndStopsWithTheWindow)
{
    startShell({ LocalService::sqlQuery });
    const QString arguments = m_tools.file(QStringLiteral("arguments"));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(arguments) && QFileInfo(arguments).size(); }));
    QFile file(arguments);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().trimmed(),
        (m_program.path() + QStringLiteral("/bin/macos/Querlink.exe 10980")).toUtf8());
    // The program is given its two seconds; the one second of the plain switch plays no part.
    m_timers.advance(1999);
    EXPECT_TRUE(waiting());
    m_timers.advance(1);
    ASSERT_TRUE(m_window->app()->runnerPage());
    EXPECT_TRUE(m_window->app()->isReady());
    EXPECT_GT(m_service->processId(), 0);
    EXPECT_FALSE(stopped());

    m_window->close();
    EXPECT_EQ(m_service->processId(), -1);
    EXPECT_TRUE(waitUntil([&] { return stopped(); }));
}

TEST_F(ShellSwitch, AProgramWhosePortIsTakenLeavesTheWaitingPageWithARedNotice)
{
    startShell({ LocalService::sqlQuery },
        "Unhandled Exception: System.Net.Sockets.SocketException: Address already in use");
    ASSERT_TRUE(waitUntil(
        [&] { return m_service->output().contains(QStringLiteral("Address already in use")); }));
    m_timers.advance(2000); // the start's wait: the program is stopped
    EXPECT_TRUE(waitUntil([&] { return stopped(); }));
    m_timers.advance(2000); // the stop's wait: the start answers -1
    EXPECT_TRUE(waiting());
    EXPECT_EQ(m_window->notices()->currentText(), QString());
    m_timers.advance(999);
    EXPECT_EQ(m_window->notices()->currentText(), QString());
    m_timers.advance(1);
    const QString notice =
        QStringLiteral("Error: Cannot start SQL service connector. Address already in use.");
    EXPECT_EQ(m_window->notices()->currentText(), notice);
    m_timers.advance(99 * 1000 - 1);
    EXPECT_EQ(m_window->notices()->currentText(), notice);
    m_timers.advance(1);
    EXPECT_EQ(m_window->notices()->currentText(), QString());
    // No retry: the waiting page stays until the window closes.
    m_timers.advance(60 * 1000);
    EXPECT_TRUE(waiting());
}

TEST_F(ShellSwitch, APackageManagerWithOutdatedPackagesGivesTheHintASecondAfterItsAnswer)
{
    writeBrew(true);
    startShell({});
    ASSERT_TRUE(waitUntil([&] { return brewPid() > 0; }));
    ASSERT_TRUE(waitUntil([&] { return !brewRunning(); }));
    drainAll();
    m_timers.advance(999);
    EXPECT_EQ(m_window->notices()->currentText(), QString());
    m_timers.advance(1);
    EXPECT_EQ(m_window->notices()->currentText(), SimpleRunnerTextEn().brewOutdated());
}

// The window is not held by a package manager that does not answer: the window is made and
// the runner page comes while it runs, and past the time limit it is stopped, with no hint.
TEST_F(ShellSwitch, APackageManagerThatNeverAnswersHoldsNeitherTheWindowNorTheHint)
{
    writeBrew(false);
    startShell({});
    ASSERT_TRUE(waitUntil([&] { return brewPid() > 0; }));
    // A start-up that waited for the answer would have seen the stand-in end.
    EXPECT_TRUE(brewRunning());
    m_timers.advance(1000);
    EXPECT_TRUE(m_window->app()->runnerPage());
    EXPECT_TRUE(brewRunning());
    m_timers.advance(BrewService::kOutdatedTimeoutMs - 1000);
    EXPECT_TRUE(waitUntil([&] { return !brewRunning(); }));
    drainAll();
    // Where an answer's hint would show.
    m_timers.advance(1000);
    EXPECT_EQ(m_window->notices()->currentText(), QString());
}

TEST(QueueListModel, QtsDropRowBecomesTheFinalIndex)
{
    struct Row
    {
        int oldIndex, dropRow, count, expected;
    };

    for (const Row &row : { Row { 0, 3, 3, 2 }, Row { 0, 2, 3, 1 }, Row { 2, 0, 3, 0 },
             Row { 1, 1, 3, 1 }, Row { 1, 2, 3, 1 }, Row { 0, -1, 3, 2 }, Row { 2, 7, 3, 2 } }) {
        EXPECT_EQ(QueueListModel::finalIndex(row.oldIndex, row.dropRow, row.count), row.expected)
            << row.oldIndex << " " << row.dropRow;
    }
}

// The longest version and package name a release may have (256 characters each).
class ShellLongVersion : public Shell
{
protected:
    void SetUp() override
    {
        m_buildVersion = QVBuildVersion(QString(256, QLatin1Char('n')), QStringLiteral("Build 1"),
            QStringLiteral("Revision 2"), QStringLiteral("Version ") + longVersion());
        Shell::SetUp();
    }

    static QString longVersion()
    {
        return QStringLiteral("1.2.3-") + QString(250, QLatin1Char('a'));
    }
};

// The footer never widens the page: its long texts are cut, each whole in its tooltip and its
// accessible name, and every control stays inside the 1280 x 720 window.
TEST_F(ShellLongVersion, TheFooterCutsLongTextsAndEveryControlStaysInTheWindow)
{
    auto *check = m_page->findChild<QVPackageServerVersion *>();
    ASSERT_TRUE(check);
    const QString download = QStringLiteral("Download 2.0.0-") + QString(250, QLatin1Char('b'));
    check->showOutcome(QStringLiteral("https://packages.test/packages/x"), download, false);
    drainAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    drainAll();

    ASSERT_EQ(m_window->size(), QSize(1280, 720));
    FeedbackOverlay &overlay = *m_window->findChild<FeedbackOverlay *>();
    QWidget *app = overlay.feedbackWidget()->applicationProxy()->widget();
    const auto shownRect = [&](QWidget *w) {
        return QRect(shownAt(overlay, w, { 0, 0 }),
            shownAt(overlay, w, { w->width() - 1, w->height() - 1 }));
    };
    QStringList outside;
    for (QWidget *w : app->findChildren<QWidget *>()) {
        const bool control = w->focusPolicy() != Qt::NoFocus || qobject_cast<QVText *>(w)
            || qobject_cast<BlinkText *>(w);
        if (!control || w->isWindow() || !w->isVisibleTo(app)) {
            continue;
        }
        const QRect at = shownRect(w);
        if (!m_window->rect().contains(at)) {
            outside << QStringLiteral("%1 %2 at %3,%4 %5x%6")
                           .arg(QString::fromLatin1(w->metaObject()->className()),
                               w->accessibleName().left(40))
                           .arg(at.x())
                           .arg(at.y())
                           .arg(at.width())
                           .arg(at.height());
        }
    }
    EXPECT_EQ(outside, QStringList());

    // The version line holds the update check.
    QWidget *line = check->parentWidget();
    QVText *version = nullptr;
    for (QVText *text : line->findChildren<QVText *>()) {
        if (text->text().endsWith(longVersion())) {
            version = text;
        }
    }
    ASSERT_TRUE(version);
    auto *link = check->findChild<BlinkText *>();
    ASSERT_TRUE(link);
    // Both cut, whole for a screen reader.
    EXPECT_TRUE(version->shownText().endsWith(QChar(0x2026))) << version->shownText().toStdString();
    EXPECT_TRUE(link->shownText().endsWith(QChar(0x2026))) << link->shownText().toStdString();
    EXPECT_EQ(version->accessibleName(), QVBuildVersionText::text(m_buildVersion));
    EXPECT_EQ(link->parentWidget()->accessibleName(), download);
    // The line keeps clear of the footer's buttons.
    auto *about = m_page->findChild<QVAbout *>();
    ASSERT_TRUE(about);
    EXPECT_FALSE(shownRect(about->parentWidget()).intersects(shownRect(line)));

    // Hovering a cut text shows it whole.
    for (QWidget *cut : std::initializer_list<QWidget *> { version, link }) {
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(cut, &enter);
        ASSERT_TRUE(waitUntil([] { return QVTooltip::shownTip(); }));
        EXPECT_EQ(
            QVTooltip::shownTip()->accessibleName(), cut == version ? version->text() : download);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(cut, &leave);
        ASSERT_TRUE(waitUntil([] { return !QVTooltip::shownTip(); }));
    }
}

class ShellDutch : public Shell
{
protected:
    void SetUp() override
    {
        m_locale = QStringLiteral("nl_NL");
        Shell::SetUp();
    }
};

TEST_F(ShellDutch, TheButtonsAndTheRunFollowTheChosenLanguage)
{
    addTask(QStringLiteral("quiet.xlsx"));
    EXPECT_EQ(bar(), "Start verwerking | Taken: 1 | Taak toevoegen!");
    m_panel->queueButton()->click();
    drainAll();
    EXPECT_TRUE(findAccessible(m_window.get(), QAccessible::Button,
        QStringLiteral("quiet.xlsx uit de wachtrij verwijderen")));
    EXPECT_TRUE(findAccessible(m_window.get(), QAccessible::List, QStringLiteral("Logboek")));
    pkg_widgets::removeAllModals();
    drainAll();
    m_panel->startButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !m_page->controller().isPassActive(); }));
    drainAll();
    EXPECT_EQ(m_window->notices()->currentText(), QStringLiteral("Klaar..."));
}

TEST_F(ShellDutch, SwitchingTheLanguageRetellsTheTaskBarAtOnce)
{
    // Nothing else changes: no file is chosen, no task added.
    EXPECT_EQ(m_panel->addButton()->text(), "Taak toevoegen");
    EXPECT_EQ(m_panel->crumbRow()->accessibleName(), "Voortgangsstappen");
    QVProvider<QVLocaleModel>::of(m_panel)->setLocale(QStringLiteral("en_US"));
    drainAll();
    EXPECT_EQ(m_panel->addButton()->text(), "Add to queue");
    EXPECT_EQ(m_panel->crumbRow()->accessibleName(), "Progress steps");
}

TEST_F(ShellDutch, QtsOwnDialogsSpeakTheChosenLanguage)
{
    // The file dialog's texts: Dutch in the Dutch window, English after the switch.
    const auto lookIn = [] { return QCoreApplication::translate("QFileDialog", "Look in:"); };
    EXPECT_EQ(lookIn(), "Zoeken in:");
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const auto labels = [&dialog] {
        QStringList texts;
        for (const QLabel *label : dialog.findChildren<QLabel *>()) {
            texts << label->text();
        }
        return texts;
    };
    EXPECT_TRUE(labels().contains(QStringLiteral("Zoeken in:")))
        << labels().join(',').toStdString();
    QVProvider<QVLocaleModel>::of(m_panel)->setLocale(QStringLiteral("en_US"));
    drainAll();
    EXPECT_EQ(lookIn(), "Look in:");
    EXPECT_TRUE(labels().contains(QStringLiteral("Look in:"))) << labels().join(',').toStdString();
    QVProvider<QVLocaleModel>::of(m_panel)->setLocale(QStringLiteral("nl_NL"));
    drainAll();
    EXPECT_EQ(lookIn(), "Zoeken in:");
}

TEST(WorkerProgress, TheBarsAndCountersFollowThePageModel)
{
    auto model = std::make_shared<SimpleRunnerPageModel>();
    WorkerProgress box(model);
    const auto state = [&] {
        const auto value = [](WorkerProgressBar *bar) {
            return bar->isHidden() ? QStringLiteral("-")
                : bar->value()     ? QString::number(*bar->value(), 'g', 3)
                                   : QStringLiteral("~");
        };
        return QStringList { box.secondaryCounter()->isHidden() ? QStringLiteral("-")
                                                                : box.secondaryCounter()->text(),
            value(box.secondaryBar()), value(box.primaryBar()),
            box.primaryCounter()->isHidden() ? QStringLiteral("-") : box.primaryCounter()->text() }
            .join(QLatin1Char(' '));
    };
    EXPECT_EQ(state(), QStringLiteral("- - 1 -"));

    struct Row
    {
        int current, total, currentSecondary, totalSecondary;
        const char *expected;
    };

    for (const Row &row :
        { Row { 3, 10, 1, 1, "- - 0.3 3 / 10" }, Row { 12, 10, 1, 1, "- - 1 12 / 10" },
            Row { 0, 0, 1, 1, "- - ~ -" }, Row { 1, 1, 200, 5000, "- 0.04 1 -" },
            Row { 1, 1, 2, 4999, "2 / 4999 0.0004 1 -" }, Row { 1, 1, -1, -1, "- ~ 1 -" } }) {
        model->setProgress(
            std::nullopt, row.current, row.total, row.currentSecondary, row.totalSecondary);
        EXPECT_EQ(state(), QString::fromLatin1(row.expected));
    }

    // A screen reader reads the bar in percent, and a running bar as busy (0 of 0).
    QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(box.primaryBar());
    ASSERT_TRUE(bar && bar->valueInterface());
    EXPECT_EQ(bar->role(), QAccessible::ProgressBar);
    EXPECT_EQ(bar->text(QAccessible::Name), QStringLiteral("Progress"));

    struct Reading
    {
        int current, total, value, maximum;
    };

    for (const Reading &reading : { Reading { 3, 10, 30, 100 }, Reading { 2, 3, 67, 100 },
             Reading { 12, 10, 100, 100 }, Reading { 0, 0, 0, 0 } }) {
        model->setProgress(std::nullopt, reading.current, reading.total, 1, 1);
        EXPECT_EQ(bar->valueInterface()->currentValue().toInt(), reading.value) << reading.current;
        EXPECT_EQ(bar->valueInterface()->maximumValue().toInt(), reading.maximum)
            << reading.current;
    }
}

// The picture of `label` as it is drawn now.
QImage drawn(QLabel *label)
{
    QImage image(label->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    label->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The picture of `label`'s text written out in `format`, with everything else as `label` has it.
QImage drawnAs(QLabel *label, Qt::TextFormat format)
{
    QLabel copy;
    copy.setTextFormat(format);
    copy.setFont(label->font());
    copy.setPalette(label->palette());
    copy.setAlignment(label->alignment());
    copy.setWordWrap(label->wordWrap());
    copy.setText(label->text());
    copy.resize(label->size());
    return drawn(&copy);
}

TEST(ShellOverlays, MarkupInAMessageShowsAsTheCharactersItHolds)
{
    // A failure's message carries the cells and file names of a workbook.
    const QString message = QStringLiteral("Cell <b>x</b> of <i>y.xlsx</i>");
    QVManualTimerSource timers;
    QWidget window;
    window.resize(800, 600);
    auto *notices = new NoticeArea(&window, &timers);
    auto *toasts = new ToastArea(&window);
    window.show();
    notices->show(message, 5);
    toasts->showFailure(message);
    for (QWidget *area : std::initializer_list<QWidget *> { notices, toasts }) {
        auto *label = area->findChild<QLabel *>();
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), message);
        ASSERT_TRUE(drawnAs(label, Qt::PlainText) != drawnAs(label, Qt::RichText));
        EXPECT_TRUE(drawn(label) == drawnAs(label, Qt::PlainText))
            << area->metaObject()->className() << " interprets the markup";
    }
    toasts->showText(message);
    auto *label = toasts->findChild<QLabel *>();
    EXPECT_TRUE(drawn(label) == drawnAs(label, Qt::PlainText));
}

// A failure's message may quote a workbook's cell of a megabyte: the toast and the notice show
// (and tell a screen reader) only as much of it as can be read.
TEST(ShellOverlays, AMegabyteMessageIsShownCut)
{
    const QString message = QStringLiteral("FormatException: the count '")
        + QString(1 << 20, QLatin1Char('7')) + QStringLiteral("' is not a whole number.");
    const QString shown = readableText(message);
    ASSERT_LE(shown.size(), kReadableTextLength + 1);
    QVManualTimerSource timers;
    QWidget window;
    window.resize(1280, 720);
    auto *notices = new NoticeArea(&window, &timers);
    auto *toasts = new ToastArea(&window);
    window.show();
    notices->show(message, 5);
    toasts->showFailure(message);
    EXPECT_EQ(notices->currentText(), shown);
    EXPECT_EQ(toasts->currentText(), shown);
    for (QWidget *area : std::initializer_list<QWidget *> { notices, toasts }) {
        auto *label = area->findChild<QLabel *>();
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), shown);
        QAccessibleInterface *told = QAccessible::queryAccessibleInterface(label);
        ASSERT_TRUE(told);
        EXPECT_LE(told->text(QAccessible::Name).size(), shown.size());
        // Both stay inside the window.
        EXPECT_TRUE(window.rect().contains(area->geometry())) << area->metaObject()->className();
    }
}

// A notice lies over the foot of the window, where the page's footer has its buttons: while the
// keyboard focus is on one of them the notice stands aside, and its time runs on meanwhile.
TEST(ShellOverlays, ANoticeStandsAsideWhileTheFocusIsUnderIt)
{
    QVManualTimerSource timers;
    QWidget window;
    window.resize(800, 600);
    auto *layout = new QVBoxLayout(&window);
    auto *top = new QPushButton(QStringLiteral("Start"), &window);
    auto *footer = new QPushButton(QStringLiteral("About"), &window);
    layout->addWidget(top);
    layout->addStretch();
    layout->addWidget(footer);
    auto *notices = new NoticeArea(&window, &timers);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, test::kReadyWaitMs));
    top->setFocus(Qt::TabFocusReason);

    notices->show(QStringLiteral("Ready..."), 15);
    notices->show(QStringLiteral("Mail sent"), 5);
    ASSERT_TRUE(notices->isVisible());
    ASSERT_TRUE(notices->geometry().intersects(footer->geometry()));
    ASSERT_FALSE(notices->geometry().intersects(top->geometry()));

    footer->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(notices->isVisible());
    EXPECT_EQ(notices->currentText(), QStringLiteral("Ready..."));
    top->setFocus(Qt::BacktabFocusReason);
    EXPECT_TRUE(notices->isVisible());

    // The first notice's time runs out while it stands aside; the next one waits for the focus
    // to leave the footer too.
    footer->setFocus(Qt::TabFocusReason);
    timers.advance(15000);
    EXPECT_EQ(notices->currentText(), QStringLiteral("Mail sent"));
    EXPECT_FALSE(notices->isVisible());
    top->setFocus(Qt::BacktabFocusReason);
    EXPECT_TRUE(notices->isVisible());
    timers.advance(5000);
    EXPECT_TRUE(notices->currentText().isEmpty());
    EXPECT_FALSE(notices->isVisible());
    // With nothing to show, the focus leaving the footer brings back no notice.
    footer->setFocus(Qt::TabFocusReason);
    top->setFocus(Qt::BacktabFocusReason);
    EXPECT_FALSE(notices->isVisible());
}

TEST(HeaderIcon, TheColourComesFromTheTitlesFirstPart)
{
    EXPECT_EQ(HeaderIcon::firstPart(QStringLiteral("KORV - briefing omzetten naar VYR briefing")),
        QStringLiteral("KORV"));
    EXPECT_EQ(HeaderIcon::firstPart(QStringLiteral("Alpha beta")), QStringLiteral("Alpha"));
    EXPECT_EQ(HeaderIcon::firstPart(QStringLiteral("Alone")), QStringLiteral("Alone"));
    EXPECT_EQ(HeaderIcon::colorOf(QStringLiteral("KORV - x y")),
        HeaderIcon::colorOf(QStringLiteral("KORV")));
}

// A toast fades in, stays, and fades out again before it goes, its text with it.
TEST(ToastArea, FadesOutBeforeItGoes)
{
    QWidget window;
    window.resize(800, 600);
    auto *toasts = new ToastArea(&window);
    window.show();
    toasts->showText(QStringLiteral("Saved"));
    ASSERT_TRUE(waitUntil([&] { return toasts->opacity() >= 1.0; }));
    EXPECT_EQ(toasts->currentText(), QStringLiteral("Saved"));
    // On its way out it is still shown, fainter.
    ASSERT_TRUE(waitUntil([&] { return toasts->opacity() < 0.9; }));
    EXPECT_TRUE(toasts->isVisible());
    EXPECT_LT(toasts->findChild<QLabel *>()->palette().color(QPalette::WindowText).alphaF(), 1.0);
    ASSERT_TRUE(waitUntil([&] { return !toasts->isVisible(); }));
    EXPECT_TRUE(toasts->currentText().isEmpty());
}

} // namespace
} // namespace qv
