/*
 * Checks the delivery rules of QVAction and the QVCompletion chain its results are built on. A
 * call only queues microtasks, so the tests register listeners, call the action, look at the state
 * before anything has run, then drain the queue and compare the log. Failures travel as exception
 * pointers, either into the action's result or, if nobody observes them, to the uncaught-exception
 * hook.
 */
#include <pkg_core/qv_exceptions.h>
#include <pkg_core/qv_microtask_application.h>
#include <pkg_core/qv_microtask_queue.h>
#include <pkg_ui_flux/qv_action.h>

#include <QStringList>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Runs the queued microtasks at a point the test chooses, so the states before and after delivery
// can both be checked.
void drain()
{
    qv::MicrotaskQueue::current().drain();
}

TEST(QVAction, DeliversInRegistrationOrderAfterCallReturns)
{
    qv::QVAction<int> action;
    QStringList log;
    action.listen([&](int v) { log << QStringLiteral("A%1").arg(v); });
    action.listen([&](int v) { log << QStringLiteral("B%1").arg(v); });
    action.listen([&](int v) { log << QStringLiteral("C%1").arg(v); });
    bool reached = false;
    action(1).whenDone([&](std::exception_ptr e) {
        EXPECT_FALSE(e);
        log << QStringLiteral("done");
        reached = true;
    });
    action.call(2);
    EXPECT_TRUE(log.isEmpty());
    drain();
    // "done" comes last although it belongs to the first call: the second call's microtasks were
    // queued before the first result could be reached.
    EXPECT_EQ(log, QStringList({ "A1", "B1", "C1", "A2", "B2", "C2", "done" }));
    EXPECT_TRUE(reached);
}

TEST(QVAction, ListenerSetIsFixedWhenCalled)
{
    qv::QVAction<int> action;
    QStringList log;
    qv::QVActionSubscription late;
    bool added = false;
    // Declared ahead of its registration so that the first listener can capture it and cancel it
    // during delivery.
    qv::QVActionSubscription second;
    action.listen([&](int v) {
        log << QStringLiteral("first%1").arg(v);
        if (!added) {
            added = true;
            action.listen([&](int w) { log << QStringLiteral("added%1").arg(w); });
            second.cancel(); // cancelled after the call: still receives this payload
        }
    });
    second = action.listen([&](int v) { log << QStringLiteral("second%1").arg(v); });
    action(1);
    drain();
    action(2);
    drain();
    // Payload 1 reaches the two listeners present at the call, even the one cancelled meanwhile;
    // payload 2 reaches the first and the one added during delivery.
    EXPECT_EQ(log, QStringList({ "first1", "second1", "first2", "added2" }));
}

TEST(QVAction, CancelRemovesItsOwnRegistrationOnce)
{
    qv::QVAction<void> action;
    int count = 0;
    auto listener = [&] { ++count; };
    auto a = action.listen(listener);
    // The same callable twice makes two registrations with their own ids, so cancelling a, even
    // twice, must leave b in place.
    auto b = action.listen(listener);
    EXPECT_EQ(action.listenerCount(), 2u);
    a.cancel();
    a.cancel();
    EXPECT_EQ(action.listenerCount(), 1u);
    action();
    drain();
    EXPECT_EQ(count, 1);
    b.cancel();
    EXPECT_EQ(action.listenerCount(), 0u);
}

TEST(QVAction, FailingListenerDoesNotStopLaterOnesAndFailsTheResult)
{
    qv::QVAction<int> action;
    QStringList log;
    action.listen([&](int) -> void { throw qv::Exception(QStringLiteral("first")); });
    action.listen([&](int) { log << QStringLiteral("B"); });
    action.listen([&](int) -> void { throw qv::Exception(QStringLiteral("second")); });
    action.listen([&](int) { log << QStringLiteral("D"); });
    QString failure;
    action(0).whenDone([&](std::exception_ptr e) { failure = qv::exceptionText(e); });
    drain();
    EXPECT_EQ(log, QStringList({ "B", "D" }));
    EXPECT_EQ(failure, QStringLiteral("Exception: first"));
}

TEST(QVAction, NoListenersCompletesWithNothingDelivered)
{
    qv::QVAction<int> action;
    auto result = action(5);
    // Even with nothing to wait for, the result is not reached before the queue runs.
    EXPECT_FALSE(result.isDone());
    drain();
    EXPECT_TRUE(result.isDone());
    EXPECT_FALSE(result.isFailed());
}

TEST(QVAction, AsynchronousListenerIsAwaited)
{
    qv::QVAction<int> action;
    qv::QVCompleter pending;
    QStringList log;
    // Returns a completion, so the action waits for it; the next listener is not held up and logs
    // B meanwhile.
    action.listen([&](int) { return pending.completion(); });
    action.listen([&](int) { log << QStringLiteral("B"); });
    auto result = action(1);
    drain();
    EXPECT_EQ(log, QStringList({ "B" }));
    EXPECT_FALSE(result.isDone());
    pending.fail(std::make_exception_ptr(std::runtime_error("late")));
    drain();
    ASSERT_TRUE(result.isFailed());
    EXPECT_EQ(qv::exceptionText(result.error()), QStringLiteral("late"));
}

TEST(QVCompletion, ChainsStepsAndHandlesFailures)
{
    QStringList log;
    qv::QVCompleter start;
    qv::QVCompleter inner;
    start.completion()
        .then([&] { log << QStringLiteral("one"); })
        .then([&] {
            // Returning a completion makes the chain wait: the third step runs only once inner is
            // reached.
            log << QStringLiteral("two");
            return inner.completion();
        })
        .then([&]() -> void { throw qv::Exception(QStringLiteral("three")); })
        .then([&] { log << QStringLiteral("skipped"); })
        .onError([&](std::exception_ptr e) { log << qv::exceptionText(e); })
        .then([&] { log << QStringLiteral("after"); });
    drain();
    EXPECT_TRUE(log.isEmpty()); // nothing runs before the start is reached
    start.complete();
    drain();
    EXPECT_EQ(log, QStringList({ "one", "two" }));
    inner.complete();
    drain();
    // The throw in the third step jumps over "skipped" to onError, which settles the failure, so
    // the chain goes on with "after".
    EXPECT_EQ(log, QStringList({ "one", "two", "Exception: three", "after" }));
}

} // namespace

namespace {

TEST(QVCompletion, UnobservedFailureIsReportedNotLost)
{
    QStringList reported;
    qv::setUncaughtExceptionHook([&](std::exception_ptr e) { reported << qv::exceptionText(e); });
    {
        qv::QVCompleter ignored;
        ignored.fail(std::make_exception_ptr(qv::Exception(QStringLiteral("lost"))));
        qv::QVCompleter observed;
        // An empty handler is enough to count as observed, so this failure must not reach the
        // hook.
        observed.completion().whenDone([](std::exception_ptr) {});
        observed.fail(std::make_exception_ptr(qv::Exception(QStringLiteral("seen"))));
        drain();
    }
    // The hook captures the local list by reference and must be removed before the list goes out
    // of scope.
    qv::setUncaughtExceptionHook(nullptr);
    EXPECT_EQ(reported, QStringList({ "Exception: lost" }));
}

TEST(QVCompletion, AllWaitsForEveryOneAndKeepsFirstFailure)
{
    qv::QVCompleter a;
    qv::QVCompleter b;
    qv::QVCompleter c;
    auto all = qv::QVCompletion::all({ a.completion(), b.completion(), c.completion() });
    b.fail(std::make_exception_ptr(qv::Exception(QStringLiteral("b"))));
    a.fail(std::make_exception_ptr(qv::Exception(QStringLiteral("a"))));
    drain();
    // Two failures do not finish the result early; it still waits for c.
    EXPECT_FALSE(all.isDone());
    c.complete();
    drain();
    ASSERT_TRUE(all.isFailed());
    // First means first in time: b failed before a, although a stands earlier in the list.
    EXPECT_EQ(qv::exceptionText(all.error()), QStringLiteral("Exception: b"));
}

} // namespace
