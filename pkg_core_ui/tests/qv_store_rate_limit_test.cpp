/*
 * Checks, with timers advanced by hand, that a burst of triggers is heard at once and then once
 * more.
 */
#include <pkg_core_ui/qv_store_rate_limit.h>
#include <pkg_rate_limit/qv_timer_source.h>
#include <test_support/qv_test_support.h>

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(QVThrottler, ThinsAStoresChangeAnnouncements)
{
    QVManualTimerSource timers;
    QVStore store(logStoreRateLimit(&timers));
    int heard = 0;
    store.listen([&](QVStore &) { ++heard; });
    store.trigger();
    store.trigger();
    store.trigger();
    test::drainAll();
    // The first trigger is heard immediately; the other two merge into the one call after the
    // advance.
    EXPECT_EQ(heard, 1);
    timers.advance(100);
    test::drainAll();
    EXPECT_EQ(heard, 2);
}

} // namespace
} // namespace qv
