/*
 * Checks panels that hang on an anchor widget inside a window: where they are placed, how they are
 * dismissed and which errors misuse raises. One table test covers the placement arithmetic alone,
 * while the fixture tests build a real window, queue an entry with showModal and drain the event
 * loop before looking at the result. An error raised inside that loop is not thrown to the test
 * body, so the fixture's hook stores it for the test to fetch. Entries are looked up by tag
 * through free functions rather than through the window, so the fixture removes leftovers after
 * each test.
 */
#include <pkg_core/qv_microtask_application.h>
#include <pkg_widgets/qv_modal.h>
#include <pkg_widgets/qv_toolkit_error.h>
#include <test_support/qv_test_support.h>

#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace qv {
namespace {

using pkg_widgets::modalAnchorTags;
using pkg_widgets::modalEntry;
using pkg_widgets::modalEntryTags;
using pkg_widgets::removeAllModals;
using pkg_widgets::removeModal;
using pkg_widgets::showModal;

// Runs what is pending, deferred deletions included.
void settle()
{
    test::drainAll();
    // deleteLater only posts an event, which ordinary event processing can leave waiting while no
    // event loop runs, so it is sent here by type for all receivers. It follows the drain because
    // the drained work may itself schedule deletions.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The expected corner is the target point of the anchor plus the offset, less the follower point
// within the panel. For "middle" the anchor's top right is (720, 500), the offset lifts it to
// (720, 480), and taking off the 300 by 200 panel gives (420, 280). A panel that leaves the window
// keeps its place: near the top edge y is 10 - 20 - 200 = -210.
TEST(ModalFollowerTopLeft, PutsTheFollowerPointOnTheTargetPointWithoutClamping)
{
    const Qt::Alignment topRight = Qt::AlignTop | Qt::AlignRight;
    const Qt::Alignment bottomRight = Qt::AlignBottom | Qt::AlignRight;
    const Qt::Alignment bottomLeft = Qt::AlignBottom | Qt::AlignLeft;
    const Qt::Alignment topLeft = Qt::AlignTop | Qt::AlignLeft;

    static const struct
    {
        const char *name;
        QRectF anchor;
        QSizeF panel;
        Qt::Alignment target;
        Qt::Alignment follower;
        QPointF offset;
        QPointF expected;
    } rows[] = {
        // The queue list: bottom right 20 pixels above the button's top right.
        { "middle", { 600, 500, 120, 40 }, { 300, 200 }, topRight, bottomRight, { 0, -20 },
            { 420, 280 } },
        { "near the top edge", { 600, 10, 120, 40 }, { 300, 200 }, topRight, bottomRight,
            { 0, -20 }, { 420, -210 } },
        { "near the left edge", { 5, 500, 120, 40 }, { 300, 200 }, topRight, bottomRight,
            { 0, -20 }, { -175, 280 } },
        { "near the right edge", { 1260, 500, 120, 40 }, { 300, 200 }, topRight, bottomRight,
            { 0, -20 }, { 1080, 280 } },
        { "near the bottom edge", { 600, 700, 120, 40 }, { 300, 200 }, topRight, bottomRight,
            { 0, -20 }, { 420, 480 } },
        { "below the anchor", { 100, 100, 50, 20 }, { 80, 60 }, bottomLeft, topLeft, { 4, 6 },
            { 104, 126 } },
        { "centred on the anchor", { 100, 100, 50, 20 }, { 80, 60 }, Qt::AlignCenter,
            Qt::AlignCenter, { 0, 0 }, { 85, 80 } },
    };

    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(modalFollowerTopLeft(row.anchor, row.panel, row.target, row.follower, row.offset),
            row.expected);
    }
}

// A window with a page whose bottom row holds the anchored button, as the runner has it.
class ModalOverlayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The hook is in place before any widget exists and keeps only the latest exception. It
        // captures the fixture, so TearDown has to take it out again.
        setUncaughtExceptionHook([this](std::exception_ptr e) { m_uncaught = e; });
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        auto *layout = new QVBoxLayout(window.get());
        page = new QPushButton("page");
        // The expanding page takes up the spare room, so resizing the window moves the anchor's
        // row.
        page->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(page);
        button = new QPushButton("Tasks: 2");
        button->setFixedSize(120, 40);
        anchor = new ModalAnchor("anchoredQueueListButton", button);
        layout->addWidget(anchor, 0, Qt::AlignRight);
        window->show();
        // Positions count only once the window is exposed. A fatal failure here skips the test
        // body, but TearDown still runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), qv::test::kReadyWaitMs));
    }

    void TearDown() override
    {
        // Entries go first, while the window and the anchor still stand; deleting the window then
        // deletes its children, and the drain runs what both steps left queued. The hook goes last
        // so that it still catches whatever the drain raises.
        removeAllModals();
        window.reset();
        test::drainAll();
        setUncaughtExceptionHook(nullptr);
    }

    // Each call makes a new panel, so two entries never share a child. The counter is held by
    // pointer and must outlive the callback; with null the callback counts nothing.
    ModalEntry queueList(int *removed = nullptr)
    {
        auto *panel = new QWidget;
        panel->setFixedSize(300, 200);
        return { .context = page,
            .tag = "anchoredQueueListTag",
            .child = panel,
            .offset = { 0, -20 },
            .anchorTag = "anchoredQueueListButton",
            .targetAnchor = Qt::AlignTop | Qt::AlignRight,
            .followerAnchor = Qt::AlignBottom | Qt::AlignRight,
            .onRemove = [removed] {
                if (removed) {
                    ++*removed;
                }
            } };
    }

    // Uses the full width, not width - 1: for the 120 pixel button x is 120, the edge just past
    // its last pixel column. The tests measure the panel's corner the same way.
    QPoint anchorTopRight() const
    {
        return button->mapTo(window.get(), QPoint(button->width(), 0));
    }

    // Takes the stored error out, so a second call returns nothing until another one arrives. An
    // exception of a different type is dropped and also gives nullopt.
    std::optional<QVToolkitError> uncaught()
    {
        if (!m_uncaught) {
            return std::nullopt;
        }
        try {
            std::rethrow_exception(std::exchange(m_uncaught, nullptr));
        } catch (const QVToolkitError &e) {
            return e;
        } catch (...) { }
        return std::nullopt;
    }

    std::unique_ptr<QWidget> window;
    QPushButton *page = nullptr;
    QPushButton *button = nullptr;
    ModalAnchor *anchor = nullptr;
    std::exception_ptr m_uncaught;
};

TEST_F(ModalOverlayTest, ShowsThePanelAfterTheCurrentEventAndFollowsTheAnchor)
{
    showModal(queueList());
    // showModal has only queued the entry so far; the drain below puts it in.
    EXPECT_TRUE(modalEntryTags().isEmpty());
    test::drainAll();
    ASSERT_EQ(modalEntryTags(), QStringList { "anchoredQueueListTag" });
    ModalEntryState *state = modalEntry("anchoredQueueListTag");
    // The entry's widget covers the whole window, not just the panel, which is how it can catch
    // clicks beside the panel.
    EXPECT_EQ(state->geometry(), window->rect());
    const QRect panel = state->panel()->geometry();
    // Adds the size to the top left because QRect::bottomRight() lies one pixel short of the true
    // corner in both directions.
    EXPECT_EQ(
        panel.topLeft() + QPoint(panel.width(), panel.height()), anchorTopRight() - QPoint(0, 20));

    // The window grows: the page pushes the button down and right, and the panel goes along.
    const QPoint before = anchorTopRight();
    window->resize(1000, 700);
    test::drainAll();
    // Without a real move of the anchor, the checks below would pass even for a panel that stayed
    // put.
    ASSERT_NE(anchorTopRight(), before);
    EXPECT_EQ(state->geometry(), window->rect());
    const QRect moved = state->panel()->geometry();
    EXPECT_EQ(
        moved.topLeft() + QPoint(moved.width(), moved.height()), anchorTopRight() - QPoint(0, 20));
    EXPECT_TRUE(pkg_widgets::modalLeaderText("anchoredQueueListButton")
                    .endsWith(", followers: [anchoredQueueListTag]}"));
}

TEST_F(ModalOverlayTest, AClickOutsideThePanelRemovesItAndCallsOnRemoveOneEventLater)
{
    int removed = 0;
    showModal(queueList(&removed));
    test::drainAll();
    ModalEntryState *state = modalEntry("anchoredQueueListTag");
    ASSERT_NE(state, nullptr);

    // The click is sent straight to the entry's widget, at a point inside the panel, and must
    // leave the entry alone.
    QTest::mouseClick(state, Qt::LeftButton, {}, state->panel()->geometry().center());
    EXPECT_EQ(modalEntryTags().size(), 1);

    bool pageClicked = false;
    QObject::connect(page, &QPushButton::clicked, [&] { pageClicked = true; });
    // The panel hangs on the anchor at the lower right, so (10, 10) is well outside it.
    QTest::mouseClick(state, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(modalEntryTags().isEmpty());
    // The tag is already gone, but the callback waits for the next round of events.
    EXPECT_EQ(removed, 0);
    test::drainAll();
    EXPECT_EQ(removed, 1);
    EXPECT_FALSE(pageClicked) << "the barrier takes the click";
}

TEST_F(ModalOverlayTest, RefusesASecondEntryWithTheSameTagAfterShowModalReturns)
{
    showModal(queueList());
    test::drainAll();
    showModal(queueList());
    // The duplicate is found only when the queued insertion runs, so nothing has been raised yet.
    EXPECT_FALSE(uncaught());
    test::drainAll();
    const auto error = uncaught();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->summary(), "There are multiple modal entries that share the same tag");
    EXPECT_EQ(error->description(),
        "Each ModalEntry must have a unique non-null tag.\nIn this case, multiple modal entries "
        "had the following tag: anchoredQueueListTag");
    // The refused entry leaves the first one in place.
    EXPECT_EQ(modalEntryTags().size(), 1);
}

TEST_F(ModalOverlayTest, RefusesAnEntryWithoutItsAnchorAndASecondAnchorWithATag)
{
    ModalEntry entry = queueList();
    entry.anchorTag = "elsewhere";
    showModal(entry);
    test::drainAll();
    const auto error = uncaught();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->summary(), "Unable to find ModalAnchor with given anchorTag");
    EXPECT_EQ(error->description(),
        "ModalAnchor must be visible before showing ModalEntry.\nMake sure that ModalAnchor is "
        "visible and ModalEntry is using correct anchorTag. Given anchorTag was: elsewhere");
    EXPECT_TRUE(modalEntryTags().isEmpty());

    try {
        // Unlike an entry, an anchor reports a duplicate tag by throwing straight from its
        // constructor, so a plain catch is enough.
        ModalAnchor twin("anchoredQueueListButton", nullptr);
        ADD_FAILURE() << "no error";
    } catch (const QVToolkitError &e) {
        EXPECT_EQ(e.summary(), "There are multiple modal anchors that share the same tag");
        EXPECT_EQ(e.description(),
            "Each ModalAnchor must have a unique non-null tag.\nIn this case, multiple modal "
            "anchors had the following tag: anchoredQueueListButton");
    }
    // The failed constructor must not take the first anchor's registration with it.
    EXPECT_EQ(modalAnchorTags(), QStringList { "anchoredQueueListButton" });
}

TEST_F(ModalOverlayTest, RemovingByTagOrAllLeavesNothingAndIgnoresUnknownTags)
{
    removeModal("nothing");
    removeAllModals();
    EXPECT_TRUE(modalEntryTags().isEmpty());

    showModal(queueList());
    ModalEntry second = queueList();
    second.tag = "second";
    showModal(second);
    test::drainAll();
    EXPECT_EQ(modalEntryTags(), (QStringList { "anchoredQueueListTag", "second" }));
    removeModal("nothing");
    EXPECT_EQ(modalEntryTags().size(), 2);
    removeModal("second");
    EXPECT_EQ(modalEntryTags(), QStringList { "anchoredQueueListTag" });
    removeAllModals();
    EXPECT_TRUE(modalEntryTags().isEmpty());
    // The tags vanish at once, but the widgets may still await deletion, so that has to run before
    // looking for them.
    settle();
    EXPECT_TRUE(window->findChildren<ModalEntryState *>().isEmpty());
}

TEST_F(ModalOverlayTest, TheAnchorTakesItsFollowersAndTheirBarrierAlongWhenItGoes)
{
    int removed = 0;
    showModal(queueList(&removed));
    test::drainAll();
    ASSERT_EQ(modalEntryTags().size(), 1);

    // Deleting a child by hand takes it out of its parent, so the window does not delete it again
    // in TearDown.
    delete anchor;
    EXPECT_TRUE(modalEntryTags().isEmpty());
    EXPECT_TRUE(modalAnchorTags().isEmpty());
    settle();
    EXPECT_TRUE(window->findChildren<ModalEntryState *>().isEmpty());
    // Losing the anchor is not a dismissal: onRemove stays uncalled even after everything pending
    // has run.
    EXPECT_EQ(removed, 0);

    // Nothing invisible is left over the page: a click reaches it.
    bool pageClicked = false;
    QObject::connect(page, &QPushButton::clicked, [&] { pageClicked = true; });
    QTest::mouseClick(page, Qt::LeftButton);
    EXPECT_TRUE(pageClicked);
    // The click above went directly to the page, so only this hit test shows that no widget lies
    // on top of it.
    EXPECT_EQ(window->childAt(page->geometry().center()), page);

    // The tag is free again.
    ModalAnchor again("anchoredQueueListButton", nullptr, window.get());
    EXPECT_EQ(modalAnchorTags(), QStringList { "anchoredQueueListButton" });
}

TEST(ModalEntryType, NamesItsKind)
{
    // The text carries a leading underscore that the C++ type name lacks.
    EXPECT_EQ(toString(ModalEntryType::anchored), "_ModalEntryType.anchored");
}

} // namespace
} // namespace qv
