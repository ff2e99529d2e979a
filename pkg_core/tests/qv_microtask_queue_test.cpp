#include <pkg_core/qv_microtask_queue.h>

#include <QMetaObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <test_support/qv_test_support.h>

namespace {

TEST(MicrotaskQueue, RunsTasksInOrderIncludingTasksPostedWhileDraining)
{
    std::string trace;
    auto &queue = qv::MicrotaskQueue::current();
    queue.post([&] {
        trace += "a";
        queue.post([&] { trace += "c"; });
    });
    queue.post([&] { trace += "b"; });
    EXPECT_EQ(trace, "");
    queue.drain();
    EXPECT_EQ(trace, "abc");
    EXPECT_TRUE(queue.isEmpty());
}

TEST(MicrotaskQueue, AllMicrotasksRunBeforeTheNextPostedEvent)
{
    std::string trace;
    auto &queue = qv::MicrotaskQueue::current();
    QTimer::singleShot(0, [&] {
        trace += "task1 ";
        queue.post([&] {
            trace += "micro1 ";
            queue.post([&] { trace += "micro2 "; });
        });
    });
    QTimer::singleShot(0, [&] { trace += "task2 "; });
    qv::test::waitUntil([&] { return trace.find("task2") != std::string::npos; });
    EXPECT_EQ(trace, "task1 micro1 micro2 task2 ");
}

TEST(MicrotaskQueue, ThrowingTaskKeepsTheRestQueued)
{
    auto &queue = qv::MicrotaskQueue::current();
    bool ranSecond = false;
    queue.post([] { throw std::runtime_error("boom"); });
    queue.post([&] { ranSecond = true; });
    EXPECT_THROW(queue.drain(), std::runtime_error);
    EXPECT_FALSE(ranSecond);
    queue.drain();
    EXPECT_TRUE(ranSecond);
}

TEST(MicrotaskQueue, PostedOutsideAnyEventStillRuns)
{
    bool ran = false;
    qv::MicrotaskQueue::schedule([&] { ran = true; });
    EXPECT_TRUE(qv::test::waitUntil([&] { return ran; }, 5000));
}

} // namespace
