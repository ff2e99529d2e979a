/*
 * Checks how BackActionInterceptor orders its callbacks, when it is mounted, and which input
 * counts as a back action. The interceptor is reached through static calls and keeps its callbacks
 * between tests, so the Handlers fixture takes its own away at the end of each scope.
 */
#include <tp_feedback/back_action_interceptor.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace qv {
namespace {

// Adds handlers that record their calls and answer as told; removes them all at the end.
struct Handlers
{
    ~Handlers()
    {
        // Goes over all four slots, used or not, since removing an owner that was never added
        // changes nothing.
        for (const int &owner : owners) {
            BackActionInterceptor::remove(&owner);
        }
    }

    const void *add(int index, bool answer, std::optional<double> priority = {})
    {
        BackActionInterceptor::add(
            &owners[index],
            [this, index, answer] {
                calls.push_back(index);
                return answer;
            },
            priority);
        return &owners[index];
    }

    // Just the addresses matter: they are the keys under which callbacks are added, listed and
    // removed.
    int owners[4] = {};
    std::vector<int> calls;
};

TEST(BackActionInterceptor, AsksLowerPrioritiesFirstAndStopsAtTheFirstThatHandles)
{
    Handlers h;
    h.add(0, false); // no priority: last
    h.add(1, false); // no priority, added later: after 0
    h.add(2, false, 0); // the sheet's place
    h.add(3, true, -1);
    // Priority -1 comes before 0, and the two without a priority follow in the order they were
    // added, although they were added first.
    EXPECT_EQ(BackActionInterceptor::callbacks(),
        (std::vector<const void *> { &h.owners[3], &h.owners[2], &h.owners[0], &h.owners[1] }));
    EXPECT_TRUE(BackActionInterceptor::didPopRoute());
    EXPECT_EQ(h.calls, std::vector<int> { 3 });

    BackActionInterceptor::remove(&h.owners[3]);
    h.calls.clear();
    EXPECT_FALSE(BackActionInterceptor::didPopRoute());
    // Once the handler that answered true is gone, all the others are asked, and the result is
    // false as each declines.
    EXPECT_EQ(h.calls, (std::vector<int> { 2, 0, 1 }));
}

TEST(BackActionInterceptor, WatchesInputOnlyWhileItHoldsCallbacks)
{
    // Holds if earlier tests have left no callback behind.
    EXPECT_FALSE(BackActionInterceptor::isMounted());
    EXPECT_FALSE(BackActionInterceptor::didPopRoute());
    {
        Handlers h;
        h.add(0, true);
        h.add(1, true);
        EXPECT_TRUE(BackActionInterceptor::isMounted());
        int stranger = 0;
        BackActionInterceptor::remove(&stranger); // never added: nothing changes
        EXPECT_EQ(BackActionInterceptor::callbacks().size(), 2u);
        BackActionInterceptor::remove(&h.owners[0]);
        EXPECT_TRUE(BackActionInterceptor::isMounted());
        BackActionInterceptor::remove(&h.owners[1]);
        EXPECT_FALSE(BackActionInterceptor::isMounted());
        h.add(2, true);
        EXPECT_TRUE(BackActionInterceptor::isMounted());
    }
    EXPECT_FALSE(BackActionInterceptor::isMounted());
}

TEST(BackActionInterceptor, EscapeAndTheMouseBackButtonAreTheBackAction)
{
    QWidget window;
    auto *field = new QLineEdit(&window);
    window.show();
    field->setFocus();
    Handlers h;
    bool handled = true;
    // Added directly and not through Handlers::add(), whose answer is fixed, because this one
    // changes its answer halfway.
    BackActionInterceptor::add(&h.owners[0], [&] {
        h.calls.push_back(0);
        return handled;
    });
    QTest::keyClick(field, Qt::Key_Escape);
    QTest::mouseClick(field, Qt::BackButton);
    QTest::mouseClick(field, Qt::LeftButton);
    // One call for Escape and one for the back button; the left click adds none.
    EXPECT_EQ(h.calls, (std::vector<int> { 0, 0 }));

    // Declined: the key goes on to the widget as usual.
    handled = false;
    QTest::keyClick(field, Qt::Key_B);
    EXPECT_EQ(field->text(), QStringLiteral("b"));
}

} // namespace
} // namespace qv
