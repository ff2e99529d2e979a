// The window as a keyboard user and a screen reader meet it: the order Tab takes, the whole job
// with keys only, and the accessibility tree from the application down.

#include <korv_briefing_window_support/briefing_window.h>
#include <pkg_core_ui/qv_log_viewer_store.h>
#include <pkg_simple_runner/worker_runner_view.h>
#include <pkg_themes/qv_keyboard_access.h>
#include <pkg_widgets/qv_modal.h>
#include <test_support/qv_qstring_printer.h>
#include <test_support/qv_test_support.h>
#include <test_support/qv_workbook_writer.h>
#include <tp_feedback/feedback_overlay.h>

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

namespace qv {
namespace {

using briefing_window::QueuedDialog;
using test::drainAll;

// The focused control as a user hears it: its kind and its name.
QString heard(QWidget *widget)
{
    if (!widget) {
        return QStringLiteral("<nothing>");
    }
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(widget);
    if (!a) {
        return QStringLiteral("<no accessible>");
    }
    QString kind;
    switch (a->role()) {
    case QAccessible::ComboBox:
        kind = QStringLiteral("combo");
        break;
    case QAccessible::List:
        kind = QStringLiteral("list");
        break;
    case QAccessible::Grouping:
        kind = QStringLiteral("field");
        break;
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
        kind = QStringLiteral("button");
        break;
    default:
        kind = QStringLiteral("role ") + QString::number(int(a->role()));
        break;
    }
    return kind + QStringLiteral(" '") + a->text(QAccessible::Name) + QLatin1Char('\'');
}

// The application started as main() starts it, shown and active, with its page up.
class KeyboardWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_window = briefing_window::start(
            { m_dir.path(), QStringLiteral("en_US"), {}, &m_timers }, m_dialog);
        m_window->show();
        m_window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get(), qv::test::kReadyWaitMs));
        ASSERT_NE(briefing_window::reachRunnerPage(*m_window, &m_timers), nullptr);
        drainAll();
    }

    void TearDown() override
    {
        m_window.reset();
        drainAll();
        briefing_window::tearDown();
    }

    // Presses `key` where the window system would deliver it: to the focused widget. Checked
    // by the caller with ASSERT_TRUE, so that a test stops at once instead of going on to wait
    // for what the key should have started.
    [[nodiscard]] ::testing::AssertionResult press(
        Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *target = QApplication::focusWidget();
        if (!target) {
            return ::testing::AssertionFailure() << "no widget has the focus for the key";
        }
        QTest::keyClick(target, key, modifiers);
        drainAll();
        return ::testing::AssertionSuccess();
    }

    QString focused() const { return heard(qvEffectiveFocusWidget()); }

    // Tabs until the focus is on `name`; fails after a round of the window. Checked by the
    // caller with ASSERT_TRUE, as press() is.
    [[nodiscard]] ::testing::AssertionResult tabTo(const QString &name)
    {
        for (int i = 0; i < 20; ++i) {
            if (focused() == name) {
                return ::testing::AssertionSuccess();
            }
            if (auto pressed = press(Qt::Key_Tab); !pressed) {
                return pressed;
            }
        }
        return ::testing::AssertionFailure() << "Tab never reached " << name.toStdString()
                                             << "; ends on " << focused().toStdString();
    }

    // A one-row variable briefing, its path.
    QString writeBriefing(const QString &name = QStringLiteral("2026wk12_korv.xlsx"))
    {
        const QString briefing = m_dir.file(QStringLiteral("variable/") + name);
        QDir().mkpath(QFileInfo(briefing).absolutePath());
        test::writeWorkbook(QFile::encodeName(briefing).toStdString(),
            { { "Nr", "Merk", "Artikel", "Tekst", "Van", "Voor", "Actie 1", "Actie 2", "Gift",
                  "Disclaimer", "Looptijd", "Schapkaart", "OTC kaart", "Wobbler" },
                { "1", "Kaas", "Jong", "Lekker", "2,99", "1,99", "1+1", "", "", "", "wk12", "1",
                    "0", "1" } },
            { 0, 11, 12, 13 });
        return briefing;
    }

    test::TempDir m_dir;
    QVManualTimerSource m_timers;
    std::shared_ptr<QueuedDialog> m_dialog = std::make_shared<QueuedDialog>();
    std::unique_ptr<ShellWindow> m_window;
};

const QStringList kOrderAtStart {
    QStringLiteral("combo 'English'"),
    QStringLiteral("button 'Dark mode'"),
    QStringLiteral("field 'Select korv briefing file'"),
    QStringLiteral("button 'Select korv briefing file'"),
    QStringLiteral("list 'Log'"),
    QStringLiteral("button 'About KORV - briefing omzetten naar VYR briefing'"),
    QStringLiteral("button 'This application on the package server'"),
    QStringLiteral("button 'Feedback'"),
};

TEST_F(KeyboardWindow, TabAndShiftTabVisitEveryControlInVisualOrderWithARing)
{
    QStringList forward;
    for (int i = 0; i < kOrderAtStart.size() + 1; ++i) {
        ASSERT_TRUE(press(Qt::Key_Tab));
        forward << focused();
        // The control that took the focus from the keyboard wears the ring.
        EXPECT_EQ(qvFocusRingWidget(), qvEffectiveFocusWidget()) << forward.last().toStdString();
    }
    EXPECT_EQ(forward, kOrderAtStart + QStringList { kOrderAtStart.first() });

    QStringList backward;
    for (int i = 0; i < kOrderAtStart.size(); ++i) {
        ASSERT_TRUE(press(Qt::Key_Tab, Qt::ShiftModifier));
        backward.prepend(focused());
    }
    EXPECT_EQ(backward, kOrderAtStart);
}

TEST_F(KeyboardWindow, TheWholeJobWithKeysOnly)
{
    const QString briefing = writeBriefing();
    m_dialog->answers.enqueue(briefing);

    // The folder button opens the dialog on Space; the focus stays on it afterwards.
    ASSERT_TRUE(tabTo(QStringLiteral("button 'Select korv briefing file'")));
    ASSERT_TRUE(press(Qt::Key_Space));
    EXPECT_TRUE(m_dialog->answers.isEmpty());
    EXPECT_EQ(focused(), QStringLiteral("button 'Select korv briefing file'"));

    ASSERT_TRUE(tabTo(QStringLiteral("button 'Add to queue'")));
    ASSERT_TRUE(press(Qt::Key_Return));
    ASSERT_TRUE(tabTo(QStringLiteral("button 'Start processing'")));
    const auto *controller = &m_window->app()->runnerPage()->controller();
    ASSERT_TRUE(press(Qt::Key_Enter));
    // Start goes with its press: while the job runs the keyboard stands on the log (this job
    // offers its abort only once it has converted), which can be seen and wears the ring.
    ASSERT_TRUE(controller->isPassActive());
    EXPECT_EQ(focused(), QStringLiteral("list 'Log'"));
    EXPECT_TRUE(qvEffectiveFocusWidget()->isVisible());
    EXPECT_EQ(qvFocusRingWidget(), qvEffectiveFocusWidget());
    ASSERT_TRUE(test::waitUntil(
        [&] {
            return !controller->isPassActive() && QVLogViewerStore::instance().items().size() >= 2;
        },
        briefing_window::kOfficePassWaitMs));
    // After the pass the keyboard is back on Start, and Tab goes on from there.
    drainAll();
    EXPECT_EQ(focused(), QStringLiteral("button 'Start processing'"));
    EXPECT_EQ(qvFocusRingWidget(), qvEffectiveFocusWidget());
    ASSERT_TRUE(press(Qt::Key_Tab));
    EXPECT_EQ(focused(), QStringLiteral("button 'Tasks: 1'"));
    QStringList lines;
    for (const QVLogInfo &entry : QVLogViewerStore::instance().items()) {
        lines << entry.message();
    }
    EXPECT_EQ(lines, (QStringList { QStringLiteral("2026wk12_korv.xlsx"), QStringLiteral("ok") }));
    EXPECT_GT(QFileInfo(m_dir.file(QStringLiteral("variable/2026wk12_korv_ZPT.tsv"))).size(), 0);
}

// The queue list opened from the keyboard takes the focus and keeps Tab inside; Escape closes
// it and the focus is back on the queue button.
TEST_F(KeyboardWindow, TheQueueListKeepsTheFocusUntilEscapeReturnsIt)
{
    m_dialog->answers.enqueue(writeBriefing());
    ASSERT_TRUE(tabTo(QStringLiteral("field 'Select korv briefing file'")));
    ASSERT_TRUE(press(Qt::Key_Return));
    EXPECT_TRUE(m_dialog->answers.isEmpty());
    ASSERT_TRUE(tabTo(QStringLiteral("button 'Add to queue'")));
    ASSERT_TRUE(press(Qt::Key_Space));
    ASSERT_TRUE(tabTo(QStringLiteral("button 'Tasks: 1'")));
    ASSERT_TRUE(press(Qt::Key_Return));
    const QStringList panel { QStringLiteral("list 'Queue'"),
        QStringLiteral("button 'Remove 2026wk12_korv.xlsx from the queue'") };
    EXPECT_TRUE(panel.contains(focused())) << focused().toStdString();
    QSet<QString> visited { focused() };
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(press(Qt::Key_Tab));
        EXPECT_TRUE(panel.contains(focused())) << focused().toStdString();
        visited.insert(focused());
    }
    ASSERT_TRUE(press(Qt::Key_Tab, Qt::ShiftModifier));
    EXPECT_TRUE(panel.contains(focused())) << focused().toStdString();
    EXPECT_TRUE(visited.contains(panel.first()));
    ASSERT_TRUE(press(Qt::Key_Escape));
    EXPECT_EQ(focused(), QStringLiteral("button 'Tasks: 1'"));
}

// Delete on a row of the queue list leaves the keyboard on the row that took its place, so that
// the arrows go on from there; the last task's removal closes the list and leaves the keyboard
// on a control that can be seen.
TEST_F(KeyboardWindow, DeleteInTheQueueListLeavesTheKeyboardOnTheNextRow)
{
    for (const char *name : { "2026wk12_korv.xlsx", "2026wk13_korv.xlsx", "2026wk14_korv.xlsx" }) {
        m_dialog->answers.enqueue(writeBriefing(QString::fromLatin1(name)));
        ASSERT_TRUE(tabTo(QStringLiteral("field 'Select korv briefing file'")));
        ASSERT_TRUE(press(Qt::Key_Return));
        ASSERT_TRUE(tabTo(QStringLiteral("button 'Add to queue'")));
        ASSERT_TRUE(press(Qt::Key_Space));
    }
    ASSERT_TRUE(tabTo(QStringLiteral("button 'Tasks: 3'")));
    ASSERT_TRUE(press(Qt::Key_Return));
    QueueListView *list = m_window->app()->runnerPage()->runPanel()->queueList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(focused(), QStringLiteral("list 'Queue'"));
    const auto current = [&] { return list->currentIndex().data().toString(); };
    ASSERT_TRUE(press(Qt::Key_Down));
    ASSERT_EQ(current(), QStringLiteral("2026wk13_korv.xlsx"));

    ASSERT_TRUE(press(Qt::Key_Delete));
    EXPECT_EQ(current(), QStringLiteral("2026wk14_korv.xlsx"));
    EXPECT_EQ(qvFocusRingWidget(), list);
    ASSERT_TRUE(press(Qt::Key_Up));
    EXPECT_EQ(current(), QStringLiteral("2026wk12_korv.xlsx"));
    ASSERT_TRUE(press(Qt::Key_Delete));
    EXPECT_EQ(current(), QStringLiteral("2026wk14_korv.xlsx"));

    ASSERT_TRUE(press(Qt::Key_Delete));
    EXPECT_FALSE(pkg_widgets::modalEntry(WorkerRunnerView::kQueueListTag));
    // The form is empty, so Add to queue takes no focus: the log has it.
    EXPECT_EQ(focused(), QStringLiteral("list 'Log'"));
    EXPECT_TRUE(qvEffectiveFocusWidget()->isVisible());
    EXPECT_EQ(qvFocusRingWidget(), qvEffectiveFocusWidget());
    ASSERT_TRUE(press(Qt::Key_Tab));
    EXPECT_EQ(
        focused(), QStringLiteral("button 'About KORV - briefing omzetten naar VYR briefing'"));
}

// The about box opened from the keyboard closes on Escape, and the keyboard goes on from the
// about button, which wears the ring again.
TEST_F(KeyboardWindow, EscapeClosesTheAboutBoxAndTheFocusComesBack)
{
    const QString about =
        QStringLiteral("button 'About KORV - briefing omzetten naar VYR briefing'");
    ASSERT_TRUE(tabTo(about));
    ASSERT_TRUE(press(Qt::Key_Return));
    QDialog *dialog = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *d = qobject_cast<QDialog *>(top); d && d->isVisible()) {
            dialog = d;
        }
    }
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog, qv::test::kReadyWaitMs));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return focused() == about; })) << focused().toStdString();
    // The ring follows the focus once the main window is active again, which a loaded machine
    // may report a little after the focus itself.
    EXPECT_TRUE(test::waitUntil([] { return qvFocusRingWidget() == qvEffectiveFocusWidget(); }));
    ASSERT_TRUE(press(Qt::Key_Tab));
    EXPECT_EQ(focused(), QStringLiteral("button 'This application on the package server'"));
}

// The language list opened by keyboard is in the tree below the picker, entry by entry;
// Escape closes it with the focus back on the picker, and keys pick a language.
TEST_F(KeyboardWindow, TheLanguageListIsInTheTreeAndWorksByKeys)
{
    ASSERT_TRUE(tabTo(QStringLiteral("combo 'English'")));
    QWidget *picker = qvEffectiveFocusWidget();
    ASSERT_TRUE(press(Qt::Key_Return));
    QAccessibleInterface *combo = QAccessible::queryAccessibleInterface(picker);
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(combo->state().expanded);
    QAccessibleInterface *list = combo->child(combo->childCount() - 1);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->parent(), combo);
    QStringList entries;
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface *entry = list->child(i);
        EXPECT_EQ(entry->role(), QAccessible::ListItem);
        EXPECT_TRUE(entry->actionInterface()
            && entry->actionInterface()->actionNames().contains(
                QAccessibleActionInterface::pressAction()));
        entries << entry->text(QAccessible::Name);
    }
    EXPECT_EQ(entries, (QStringList { QStringLiteral("Nederlands"), QStringLiteral("English") }));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    drainAll();
    EXPECT_FALSE(combo->state().expanded);
    EXPECT_EQ(focused(), QStringLiteral("combo 'English'"));

    // Picked with the keys, the other language takes over and the focus stays on the picker.
    ASSERT_TRUE(press(Qt::Key_Return));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    drainAll();
    ASSERT_TRUE(test::waitUntil([&] { return focused() == QStringLiteral("combo 'Nederlands'"); }))
        << focused().toStdString();
    ASSERT_TRUE(press(Qt::Key_Tab));
    EXPECT_EQ(focused(), QStringLiteral("button 'Donkere modus'"));
}

// The feedback overlay opened from the keyboard: Tab walks its tools, each named for what it
// does; Escape closes it and the focus is back on the feedback button.
TEST_F(KeyboardWindow, TheFeedbackOverlayByKeyboardWithNamedTools)
{
    ASSERT_TRUE(tabTo(QStringLiteral("button 'Feedback'")));
    ASSERT_TRUE(press(Qt::Key_Return));
    auto *overlay = m_window->findChild<FeedbackOverlay *>();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return overlay->feedbackWidget()->animationValue() >= 1; }));
    QStringList tools;
    for (int i = 0; i < 14; ++i) {
        ASSERT_TRUE(press(Qt::Key_Tab));
        if (!tools.contains(focused())) {
            tools << focused();
        }
    }
    for (const char *name : { "button 'Close feedback'", "button 'Navigate'",
             "button 'Undo last line'", "button 'Clear drawing'", "button 'Red pen'",
             "button 'Green pen'", "button 'Blue pen'", "button 'Yellow pen'" }) {
        EXPECT_TRUE(tools.contains(QLatin1String(name))) << name << "\n"
                                                         << tools.join(u'\n').toStdString();
    }
    ASSERT_TRUE(press(Qt::Key_Escape));
    ASSERT_TRUE(test::waitUntil([&] { return overlay->feedbackWidget()->animationValue() <= 0; }));
    EXPECT_FALSE(overlay->controller().visible());
    EXPECT_EQ(focused(), QStringLiteral("button 'Feedback'"));
}

// The accessibility tree from the application down: its windows' names, the objects reached
// more than once, the focusable ones without a name and the names of its buttons.
struct Tree
{
    QStringList windows;
    QStringList twice;
    QStringList unnamed;
    QStringList buttons;
};

void walk(QAccessibleInterface *node, int depth, QSet<QObject *> &seen, Tree &tree)
{
    ASSERT_LT(depth, 80);
    if (QObject *object = node->object()) {
        if (seen.contains(object)) {
            tree.twice << QString::fromLatin1(object->metaObject()->className());
            return;
        }
        seen.insert(object);
    }
    const QAccessible::State state = node->state();
    // A shown scroll bar needs a name as much as a control that takes the focus.
    if ((state.focusable || node->role() == QAccessible::ScrollBar) && !state.invisible
        && node->text(QAccessible::Name).isEmpty()) {
        tree.unnamed << QString::fromLatin1(
            node->object() ? node->object()->metaObject()->className() : "row");
    }
    if (node->role() == QAccessible::PushButton || node->role() == QAccessible::CheckBox) {
        tree.buttons << node->text(QAccessible::Name);
    }
    for (int i = 0; i < node->childCount(); ++i) {
        if (QAccessibleInterface *child = node->child(i)) {
            walk(child, depth + 1, seen, tree);
        }
    }
}

Tree accessibilityTree()
{
    Tree tree;
    QAccessibleInterface *app = QAccessible::queryAccessibleInterface(qApp);
    if (!app) {
        ADD_FAILURE() << "no accessible application";
        return tree;
    }
    for (int i = 0; i < app->childCount(); ++i) {
        QAccessibleInterface *window = app->child(i);
        tree.windows << (window ? window->text(QAccessible::Name) : QStringLiteral("<null>"));
    }
    QSet<QObject *> seen;
    walk(app, 0, seen, tree);
    return tree;
}

// Every object of the tree reached once (one window, the page not a second time), and every
// focusable one named; with the feedback overlay open too.
TEST_F(KeyboardWindow, TheAccessibilityTreeHoldsEachControlOnceAndNamesWhatTakesTheFocus)
{
    const QStringList window { QStringLiteral("KORV - briefing omzetten naar VYR briefing") };
    Tree tree = accessibilityTree();
    EXPECT_EQ(tree.windows, window);
    EXPECT_EQ(tree.twice, QStringList());
    EXPECT_EQ(tree.unnamed, QStringList());
    EXPECT_TRUE(tree.buttons.contains(QStringLiteral("Dark mode")))
        << tree.buttons.join(u',').toStdString();

    auto *overlay = m_window->findChild<FeedbackOverlay *>();
    ASSERT_NE(overlay, nullptr);
    overlay->controller().show([](const UserFeedback &) { return std::nullopt; });
    ASSERT_TRUE(test::waitUntil([&] { return overlay->feedbackWidget()->animationValue() >= 1; }));
    tree = accessibilityTree();
    EXPECT_EQ(tree.windows, window);
    EXPECT_EQ(tree.twice, QStringList());
    EXPECT_EQ(tree.unnamed, QStringList());
    EXPECT_TRUE(tree.buttons.contains(QStringLiteral("Red pen")))
        << tree.buttons.join(u',').toStdString();
    overlay->controller().hide();
}

} // namespace
} // namespace qv
