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

TEST_F(QVDebounceTest, ABurstKeepsOneTimerAndAShorterDelayStillComesFirst)
{
    // Counts the timers started through it.
    struct CountingSource : QVTimerSource
    {
        explicit CountingSource(QVTimerSource &source)
            : inner(source)
        { }

        std::shared_ptr<QVTimer> start(int milliseconds, std::function<void()> callback) override
        {
            ++started;
            return inner.start(milliseconds, std::move(callback));
        }

        qint64 now() const override { return inner.now(); }

        QVTimerSource &inner;
        int started = 0;
    } counting(m_timers);

    QVDebounce::setTimerSource(&counting);

    std::vector<int> calls;
    const QVDebounce::Key key { &m_object, QStringLiteral("follow") };
    for (int i = 0; i < 1000; ++i) {
        QVDebounce::debounce(key, 150, [&calls, i] { calls.push_back(i); });
        m_timers.advance(i % 2); // time moves on now and then within the burst
    }
    EXPECT_EQ(m_timers.activeCount(), 1);
    EXPECT_LE(counting.started, 5); // armed again only when it fired before the last due time
    // The last call came at 499 ms and is due at 649.
    m_timers.advance(648 - int(m_timers.now()));
    EXPECT_TRUE(calls.empty());
    m_timers.advance(1);
    EXPECT_EQ(calls, (std::vector<int> { 999 }));

    // A later call with a shorter delay is due earlier than the armed timer.
    calls.clear();
    QVDebounce::debounce(key, 500, [&] { calls.push_back(1); });
    QVDebounce::debounce(key, 20, [&] { calls.push_back(2); });
    m_timers.advance(20);
    EXPECT_EQ(calls, (std::vector<int> { 2 }));
    EXPECT_EQ(m_timers.activeCount(), 0);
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
