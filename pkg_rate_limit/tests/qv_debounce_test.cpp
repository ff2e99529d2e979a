#include <pkg_rate_limit/qv_debounce.h>

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

class QVDebounceTest : public ::testing::Test
{
protected:
    void SetUp() override { QVDebounce::setTimerSource(&m_timers); }

    void TearDown() override { QVDebounce::setTimerSource(nullptr); }

    QVManualTimerSource m_timers;
    int m_object = 0;
};

TEST_F(QVDebounceTest, LaterCallWithTheSameKeyRestartsTheDelay)
{
    std::vector<int> calls;
    const QVDebounce::Key key { &m_object, QStringLiteral("scroll") };
    QVDebounce::debounce(key, 150, [&] { calls.push_back(1); });
    m_timers.advance(100);
    QVDebounce::debounce(key, 150, [&] { calls.push_back(2); });
    m_timers.advance(149);
    EXPECT_TRUE(calls.empty());
    m_timers.advance(1);
    EXPECT_EQ(calls, (std::vector<int> { 2 }));
    EXPECT_FALSE(QVDebounce::isPending(key));
}

TEST_F(QVDebounceTest, KeysAreIndependentAndCancelDropsOnlyItsOwn)
{
    std::vector<int> calls;
    int other = 0;
    QVDebounce::debounce({ &m_object, QStringLiteral("a") }, 10, [&] { calls.push_back(1); });
    QVDebounce::debounce({ &m_object, QStringLiteral("b") }, 10, [&] { calls.push_back(2); });
    QVDebounce::debounce({ &other, QStringLiteral("a") }, 10, [&] { calls.push_back(3); });
    QVDebounce::cancel({ &m_object, QStringLiteral("b") });
    QVDebounce::cancel({ &m_object, QStringLiteral("never") });
    EXPECT_EQ(QVDebounce::pendingCount(), 2);
    m_timers.advance(10);
    EXPECT_EQ(calls, (std::vector<int> { 1, 3 }));
    EXPECT_EQ(m_timers.activeCount(), 0);
}

} // namespace
} // namespace qv

#include <test_support/qv_test_support.h>

namespace qv {
namespace {

TEST(QVTimerSource, SystemTimerFiresOnTheEventLoopUnlessCancelled)
{
    auto &timers = QVTimerSource::system();
    bool cancelledFired = false;
    bool fired = false;
    auto cancelled = timers.start(0, [&] { cancelledFired = true; });
    auto timer = timers.start(5, [&] { fired = true; });
    cancelled->cancel();
    EXPECT_FALSE(cancelled->isActive());
    EXPECT_TRUE(timer->isActive());
    ASSERT_TRUE(test::waitUntil([&] { return fired; }));
    EXPECT_FALSE(timer->isActive());
    EXPECT_FALSE(cancelledFired);
}

// A caller may start a timer and drop its handle: it still fires, as a manual source's does.
TEST(QVTimerSource, SystemTimerFiresWhenItsHandleIsDropped)
{
    bool fired = false;
    QVTimerSource::system().start(5, [&] { fired = true; });
    EXPECT_TRUE(test::waitUntil([&] { return fired; }));
}

} // namespace
} // namespace qv
