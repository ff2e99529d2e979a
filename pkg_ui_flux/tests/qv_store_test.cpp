/*
 * Checks when a store's triggers reach its listeners. A trigger is delivered by the microtask
 * queue, so each test triggers, drains the queue and then reads a counter. The three cases cover a
 * plain store, one with a stage in front of its listeners, and one destroyed before its delivery
 * ran.
 */
#include <pkg_core/qv_microtask_queue.h>
#include <pkg_ui_flux/qv_store.h>

#include <gtest/gtest.h>

namespace {

void drainMicrotasks()
{
    qv::MicrotaskQueue::current().drain();
}

TEST(QVStore, TriggerReachesCurrentSubscribersInAMicrotask)
{
    qv::QVStore store;
    store.trigger(); // nobody listens: not kept
    int seen = 0;
    auto sub = store.listen([&](qv::QVStore &s) {
        EXPECT_EQ(&s, &store);
        ++seen;
    });
    drainMicrotasks();
    EXPECT_EQ(seen, 0);
    store.trigger();
    EXPECT_EQ(seen, 0);
    drainMicrotasks();
    EXPECT_EQ(seen, 1);
    sub.cancel();
    store.trigger();
    drainMicrotasks();
    EXPECT_EQ(seen, 1);
}

TEST(QVStore, TransformerStandsBetweenTriggerAndSubscribers)
{
    // A stage that passes every second trigger on.
    int passed = 0;
    qv::QVStore store([&](qv::QVStore::Sink downstream) {
        return qv::QVStore::Sink([&passed, downstream, count = 0](qv::QVStore *s) mutable {
            // Four triggers make count 1, 2, 3 and 4, so the second and fourth go on and both
            // counters end at 2.
            if (++count % 2 == 0) {
                ++passed;
                downstream(s);
            }
        });
    });
    int seen = 0;
    store.listen([&](qv::QVStore &) { ++seen; });
    for (int i = 0; i < 4; ++i) {
        store.trigger();
    }
    drainMicrotasks();
    EXPECT_EQ(passed, 2);
    EXPECT_EQ(seen, 2);
}

TEST(QVStore, PendingDeliveryAfterStoreIsGoneIsDropped)
{
    // Declared outside the block, so that it outlives the store whose listener refers to it.
    int seen = 0;
    {
        qv::QVStore store;
        store.listen([&](qv::QVStore &) { ++seen; });
        store.trigger();
    }
    drainMicrotasks();
    EXPECT_EQ(seen, 0);
}

} // namespace
