/*
 * Tasks are posted to the current queue and leave marks in a trace string, whose final text proves
 * the order in which they ran. The queue is emptied either by an explicit drain() or by the
 * running event loop, which does so after an event and before the next one. The last tests open a
 * second event loop inside a task and check that queued work continues there without being
 * repeated or lost.
 */
#include <pkg_core/qv_microtask_queue.h>
#include <test_support/qv_test_support.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MicrotaskQueue, RunsTasksInOrderIncludingTasksPostedWhileDraining)
{
    std::string trace;
    auto &queue = qv::MicrotaskQueue::current();
    queue.post([&] {
        trace += "a";
        // Posted while "a" runs, this task goes behind the waiting "b", and the same drain() still
        // reaches it. That gives "abc", not "acb".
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
    // Both timers are due at once. The microtasks posted by the first, even the one posted by
    // another microtask, must finish before the second timer's event is delivered.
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
    // The exception leaves drain(), but the task that threw is already off the queue: the second
    // drain() does not throw again and goes straight on to the remaining task.
    EXPECT_THROW(queue.drain(), std::runtime_error);
    EXPECT_FALSE(ranSecond);
    queue.drain();
    EXPECT_TRUE(ranSecond);
}

TEST(MicrotaskQueue, PostedOutsideAnyEventStillRuns)
{
    bool ran = false;
    qv::MicrotaskQueue::schedule([&] { ran = true; });
    EXPECT_TRUE(qv::test::waitUntil([&] { return ran; }));
}

// A microtask that opens an event loop of its own (a modal dialog's exec(), processEvents()) must
// not stall the thread: that loop runs the microtasks queued meanwhile, in order and once each,
// and the outer drain goes on where it was once the loop has returned.
enum class NestedLoop { exec, processEvents };

class MicrotaskInNestedLoop : public ::testing::TestWithParam<NestedLoop>
{
};

TEST_P(MicrotaskInNestedLoop, RunsTheTasksQueuedMeanwhileThenTheOuterDrainGoesOn)
{
    std::string trace;
    auto &queue = qv::MicrotaskQueue::current();
    bool nestedDone = false;
    bool timedOut = false;
    // The opener runs as a microtask itself, so the nested loop starts while the outer drain is
    // still in progress.
    const auto opener = [&] {
        trace += "a< ";
        queue.post([&] { trace += "b "; });
        QEventLoop loop;
        QTimer::singleShot(0, [&] {
            trace += "event ";
            queue.post([&] {
                trace += "c ";
                nestedDone = true;
                loop.quit();
            });
        });
        if (GetParam() == NestedLoop::exec) {
            // A guard against hanging: if the nested loop never runs "c", it ends after ten
            // seconds and the flag fails the test.
            QTimer::singleShot(10000, &loop, [&] {
                timedOut = true;
                loop.quit();
            });
            loop.exec();
        } else {
            QDeadlineTimer deadline(10000);
            // The assignment inside the condition records whether the deadline ended the polling.
            // Here the QEventLoop object is not running, so nestedDone, not quit(), is what ends
            // the wait.
            while (!nestedDone && !(timedOut = deadline.hasExpired())) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            }
        }
        trace += "a> ";
        queue.post([&] { trace += "d "; });
    };
    // Queued from inside an event, as the window does it: the drain after that event runs them.
    QTimer::singleShot(0, [&] {
        queue.post(opener);
        queue.post([&] { trace += "e "; });
    });
    ASSERT_TRUE(qv::test::waitUntil([&] { return trace.find('d') != std::string::npos; })) << trace;
    EXPECT_FALSE(timedOut);
    // "e" was queued before the opener ran, so it comes ahead of "b". The nested loop runs both,
    // then the timer event and its "c". Only after the loop returns does the opener write "a>",
    // and the outer drain then runs "d".
    EXPECT_EQ(trace, "a< e b event c a> d ");
    EXPECT_TRUE(queue.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Loops, MicrotaskInNestedLoop,
    ::testing::Values(NestedLoop::exec, NestedLoop::processEvents),
    [](const ::testing::TestParamInfo<NestedLoop> &loop) {
        return loop.param == NestedLoop::exec ? std::string("exec") : std::string("processEvents");
    });

} // namespace
