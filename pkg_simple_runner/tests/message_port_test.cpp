/*
 * Drives worker runs, message ports, the send helpers and the event bus from the test's own
 * thread, recording what arrives and comparing it with what was sent. In the worker tests a job
 * posts messages through the send port in its parameters, and a completion or failure callback
 * ends the run. Handlers and callbacks write to locals captured by reference, so a test has to
 * wait or drain before it reads them, and before those locals go out of scope. The port tests
 * either listen, which needs the thread's events to be processed, or poll the port directly.
 */
#include <pkg_core/qv_exceptions.h>
#include <pkg_core/qv_microtask_queue.h>
#include <pkg_simple_runner/background_worker.h>
#include <pkg_simple_runner/event_bus.h>
#include <pkg_simple_runner/port_message.h>
#include <pkg_simple_runner/receive_port.h>
#include <pkg_simple_runner/send_port_extension.h>
#include <pkg_simple_runner/worker.h>
#include <pkg_simple_runner/worker_parameters.h>
#include <test_support/qv_test_support.h>

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

namespace qv {
namespace {

using test::drainAll;
using test::waitUntil;

// Also the index of the first message after the numbers: 0 to 1999 hold texts, 2000 the thread,
// 2001 the address of the texts and 2002 the language.
constexpr int kBurst = 2000;

// Sends a burst of numbered texts, the thread it runs on and the language of its texts.
void burstJob(const WorkerParameters &parameters)
{
    for (int i = 0; i < kBurst; ++i) {
        parameters.sendPort().send(QString::number(i));
    }
    // Sent as an integer inside std::any, so the receiver reads it through other() and must cast
    // back to exactly quintptr.
    parameters.sendPort().send(std::any(reinterpret_cast<quintptr>(QThread::currentThread())));
    parameters.sendPort().send(std::any(reinterpret_cast<quintptr>(&parameters.text())));
    parameters.sendPort().send(parameters.text().isDutch() ? "nl" : "en");
}

#ifdef __linux__
// Sends the scheduling class of the job's thread and of a thread the job starts.
void schedulingClassJob(const WorkerParameters &parameters)
{
    // Zero asks about the calling thread, which on Linux has a scheduling class of its own.
    parameters.sendPort().send(std::any(sched_getscheduler(0)));
    int started = -1;
    // A new thread inherits the class of the thread that starts it. The join must come before the
    // read of `started`, which the new thread writes without a lock.
    std::thread([&started] { started = sched_getscheduler(0); }).join();
    parameters.sendPort().send(std::any(started));
}
#endif

// The language picks the failure, so one job serves two rows of the table: Dutch throws a
// RangeError with a stack trace, English a FormatException without one. The text sent first lets
// the test check that messages sent before a failure still arrive ahead of it.
void failingJob(const WorkerParameters &parameters)
{
    parameters.sendPort().send("before");
    const QString kind = parameters.text().isDutch() ? QStringLiteral("range") : QString();
    if (kind == QLatin1String("range")) {
        RangeError error(QStringLiteral("Index 3 out of range"));
        error.setStackTrace(QStringLiteral("#0 a\n#1 b"));
        throw error;
    }
    throw FormatException(QStringLiteral("Invalid number"));
}

// Throws a plain int, which has no exception base class to read a message or stack trace from.
void throwingNumberJob(const WorkerParameters &)
{
    throw 42;
}

// Collects how a run ended. `done` is set by either ending, so a wait on it also stops when the
// run fails; `completed` tells the two apart where a test needs that. A count of -1 means no
// ending recorded one.
struct RunResult
{
    bool done = false;
    bool completed = false;
    int messagesBeforeEnd = -1;
    WorkerFailure failure;
};

TEST(BackgroundWorker, MessagesArriveInOrderAndTheCompletionComesAfterTheLast)
{
    ReceivePort port;
    QList<PortMessage> received;
    port.listen([&received](const PortMessage &message) { received.append(message); });
    const WorkerParameters parameters(port.sendPort(), std::make_shared<SimpleRunnerTextNl>());

    RunResult result;
    BackgroundWorker::instance().run(
        &burstJob, parameters,
        [&] {
            result.done = result.completed = true;
            // Counted inside the callback, not after the wait: a message delivered after the
            // completion would then show up as a count that is too low.
            result.messagesBeforeEnd = received.size();
        },
        [&](const WorkerFailure &) { result.done = true; });
    ASSERT_TRUE(waitUntil([&] { return result.done; }));
    ASSERT_TRUE(result.completed);
    // 2000 numbers plus thread, address and language make 2003. This must hold before the indexing
    // below, which reaches up to kBurst + 2.
    ASSERT_EQ(result.messagesBeforeEnd, kBurst + 3);
    for (int i = 0; i < kBurst; ++i) {
        ASSERT_EQ(*received[i].get<QString>(), QString::number(i));
    }
    // The job ran on the worker thread, with its own copy of the Dutch texts.
    const auto thread = std::any_cast<quintptr>(*received[kBurst].other());
    EXPECT_EQ(thread, reinterpret_cast<quintptr>(BackgroundWorker::instance().thread()));
    EXPECT_NE(thread, reinterpret_cast<quintptr>(QThread::currentThread()));
    // `parameters` keeps its texts alive for the whole test, so a different address can't come
    // from reused memory; it means a different object.
    EXPECT_NE(std::any_cast<quintptr>(*received[kBurst + 1].other()),
        reinterpret_cast<quintptr>(&parameters.text()));
    EXPECT_EQ(*received[kBurst + 2].get<QString>(), QStringLiteral("nl"));

    // A second run uses the same thread.
    QThread *first = BackgroundWorker::instance().thread();
    // Without the reset `done` would still be true and the wait would end at once. Clearing the
    // list makes index kBurst point at the second run's thread message.
    result = {};
    received.clear();
    BackgroundWorker::instance().run(
        &burstJob, parameters, [&] { result.done = true; },
        [&](const WorkerFailure &) { result.done = true; });
    ASSERT_TRUE(waitUntil([&] { return result.done; }));
    EXPECT_EQ(BackgroundWorker::instance().thread(), first);
    EXPECT_EQ(
        std::any_cast<quintptr>(*received[kBurst].other()), reinterpret_cast<quintptr>(first));
}

#ifdef __linux__
TEST(BackgroundWorker, AJobAndTheThreadsItStartsNeverPreemptTheWindowThread)
{
    ReceivePort port;
    QList<int> classes;
    port.listen([&classes](const PortMessage &message) {
        classes.append(std::any_cast<int>(*message.other()));
    });
    const WorkerParameters parameters(port.sendPort(), std::make_shared<SimpleRunnerTextNl>());
    bool done = false;
    BackgroundWorker::instance().run(
        &schedulingClassJob, parameters, [&] { done = true; },
        [&](const WorkerFailure &) { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    // The first value is the job's own thread, the second the thread it started, in the order the
    // job sent them.
    EXPECT_EQ(classes, QList<int>({ SCHED_BATCH, SCHED_BATCH }));
    // The window thread keeps the ordinary class.
    EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);
}
#endif

TEST(BackgroundWorker, AFailureCrossesBackAsAValue)
{
    // One failure as thrown and as it should arrive. `message` is the bare message and is absent
    // for a thrown value that has none, while `text` is the printed form, with the type name in
    // front for the exceptions.
    struct Row
    {
        Worker::WorkerCallback job;
        bool dutch;
        WorkerFailure::Kind kind;
        std::optional<QString> message;
        QString text;
        bool hasStack;
        QString stack;
    };

    const Row rows[] = {
        { &failingJob, false, WorkerFailure::Kind::Exception, QStringLiteral("Invalid number"),
            QStringLiteral("FormatException: Invalid number"), false, {} },
        { &failingJob, true, WorkerFailure::Kind::Error, QStringLiteral("Index 3 out of range"),
            QStringLiteral("RangeError: Index 3 out of range"), true,
            QStringLiteral("#0 a\n#1 b") },
        { &throwingNumberJob, false, WorkerFailure::Kind::Other, std::nullopt, QStringLiteral("42"),
            false, {} },
    };
    // Each row gets its own port, list and result, so nothing left from one failure can satisfy
    // the checks of the next.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        ReceivePort port;
        QStringList texts;
        port.listen([&texts](const PortMessage &message) {
            if (const auto *text = message.get<QString>()) {
                texts << *text;
            }
        });
        std::shared_ptr<const SimpleRunnerText> language;
        if (row.dutch) {
            language = std::make_shared<SimpleRunnerTextNl>();
        } else {
            language = std::make_shared<SimpleRunnerTextEn>();
        }
        RunResult result;
        // If a job completed instead of failing, the wait would still end and `failure` would keep
        // its defaults for the comparisons below to judge.
        BackgroundWorker::instance().run(
            row.job, WorkerParameters(port.sendPort(), language), [&] { result.done = true; },
            [&](const WorkerFailure &failure) {
                result.done = true;
                result.failure = failure;
                // Taken at the moment the failure is reported, so it shows whether "before" was
                // handled by then.
                result.messagesBeforeEnd = texts.size();
            });
        ASSERT_TRUE(waitUntil([&] { return result.done; }));
        EXPECT_EQ(result.failure.kind, row.kind);
        EXPECT_EQ(result.failure.message, row.message);
        EXPECT_EQ(result.failure.text, row.text);
        EXPECT_EQ(result.failure.hasStackTrace, row.hasStack);
        EXPECT_EQ(result.failure.stackTrace, row.stack);
        // The job that throws a number sends nothing first, so the count of one applies to
        // failingJob alone.
        if (row.job == &failingJob) {
            EXPECT_EQ(result.messagesBeforeEnd, 1);
        }
    }
}

TEST(ReceivePort, AClosedPortDropsWhatIsSent)
{
    // Held by pointer so the port can be destroyed halfway through the test while `send` lives on.
    auto port = std::make_unique<ReceivePort>();
    int handled = 0;
    port->listen([&handled](const PortMessage &) { ++handled; });
    const SendPort send = port->sendPort();
    // Sent while the port is open, but the handler has had no turn yet when close() follows. The
    // count of 0 below therefore covers a waiting message as well as one sent after the close.
    send.send("one");
    port->close();
    send.send("two");
    drainAll();
    EXPECT_EQ(handled, 0);
    EXPECT_TRUE(port->isClosed());
    port.reset();
    send.send("three"); // the send end outlives the port harmlessly
    // A default-made send end belongs to no port. Like the line above it has no expectation of its
    // own; the test passes if the call returns normally.
    SendPort().send("nowhere");
}

// Holds the thread for about `micros`, as a handler with real work would.
void busyFor(std::chrono::microseconds micros)
{
    // Spins on the steady clock, which doesn't jump when the system time is changed, so the wait
    // can't be cut short or stretched by that.
    const auto until = std::chrono::steady_clock::now() + micros;
    while (std::chrono::steady_clock::now() < until) { }
}

TEST(ReceivePort, ABacklogIsHandedOverInSlicesWithEachMessagesMicrotasksBetween)
{
    constexpr int kMessages = 200;
    ReceivePort port;
    QStringList seen;
    int handled = 0;
    port.listen([&](const PortMessage &message) {
        const QString text = *message.get<QString>();
        seen << QStringLiteral("h") + text;
        ++handled;
        // `text` is captured by value because the microtask runs after the handler has returned
        // and its local is gone.
        MicrotaskQueue::schedule([&seen, text] { seen << QStringLiteral("m") + text; });
        // At 1 ms or more for each message the backlog takes at least 200 ms, far too long for a
        // single slice.
        busyFor(std::chrono::milliseconds(1));
    });
    for (int i = 0; i < kMessages; ++i) {
        port.sendPort().send(QString::number(i));
    }
    // Another task of the thread, queued behind the whole backlog, gets its turn long before
    // the backlog is through: a slice holds the thread for a fraction of a frame.
    int handledWhenOtherTaskRan = -1;
    QMetaObject::invokeMethod(
        qApp, [&] { handledWhenOtherTaskRan = handled; }, Qt::QueuedConnection);
    ASSERT_TRUE(waitUntil([&] { return handled == kMessages; }));
    // The wait ends as soon as the last handler has counted; draining lets that message's
    // microtask add its entry before `seen` is compared.
    drainAll();
    EXPECT_GT(handledWhenOtherTaskRan, 0);
    // The limit is 50 of the 200 messages, or roughly 50 ms of handling. The check above also
    // catches a task that never ran, since the value would still be -1.
    EXPECT_LT(handledWhenOtherTaskRan, kMessages / 4);

    // Gives h0, m0, h1, m1 and so on: a message's microtask comes before the next message, even
    // where a slice ends between them.
    QStringList expected;
    for (int i = 0; i < kMessages; ++i) {
        expected << QStringLiteral("h%1").arg(i) << QStringLiteral("m%1").arg(i);
    }
    EXPECT_EQ(seen, expected);
}

TEST(ReceivePort, PortsListenedToOnOneThreadKeepTheOrderSentAcrossSlices)
{
    constexpr int kPairs = 300;
    ReceivePort first;
    ReceivePort second;
    QStringList seen;
    const auto record = [&seen](const PortMessage &message) {
        seen << *message.get<QString>();
        // 600 messages at 100 microseconds or more add up to at least 60 ms, enough to spread the
        // backlog over several slices.
        busyFor(std::chrono::microseconds(100));
    };
    first.listen(record);
    second.listen(record);
    // The lambda holds its own copies of both send ends. One thread sends alternately to the two
    // ports, so there is a single true order, a0, b0, a1, b1, to compare with.
    std::thread sender([a = first.sendPort(), b = second.sendPort()] {
        for (int i = 0; i < kPairs; ++i) {
            a.send(QStringLiteral("a%1").arg(i));
            b.send(QStringLiteral("b%1").arg(i));
        }
    });
    // The test thread handles nothing while it is blocked here, so the whole backlog is waiting
    // before the first message is handed over.
    sender.join();
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 2 * kPairs; }));
    QStringList expected;
    for (int i = 0; i < kPairs; ++i) {
        expected << QStringLiteral("a%1").arg(i) << QStringLiteral("b%1").arg(i);
    }
    EXPECT_EQ(seen, expected);

    // A port closed with messages still waiting drops them; the other port's go on.
    seen.clear();
    first.sendPort().send("a-dropped");
    second.sendPort().send("b-kept");
    first.close();
    drainAll();
    EXPECT_EQ(seen, QStringList { QStringLiteral("b-kept") });
}

TEST(ReceivePort, APollingReceiverTakesMessagesInOrder)
{
    ReceivePort port;
    // With nothing sent yet, both ways of polling come back empty instead of blocking.
    EXPECT_FALSE(port.tryReceive());
    EXPECT_FALSE(port.receive(0));
    port.sendPort().send(AbortEvent {});
    port.sendPort().send("after");
    const auto first = port.receive(1000);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->get<AbortEvent>());
    EXPECT_EQ(*port.tryReceive()->get<QString>(), QStringLiteral("after"));
    // Events compare by the port behind them: two send ends taken separately from one port are
    // equal, and those of different ports are not.
    EXPECT_EQ(RegisterEvent { port.sendPort() }, RegisterEvent { port.sendPort() });
    ReceivePort other;
    EXPECT_NE(RegisterEvent { port.sendPort() }, RegisterEvent { other.sendPort() });

    // Messages already taken off the senders' queue but not yet handed out go with the close.
    for (const char *text : { "one", "two", "three" }) {
        port.sendPort().send(text);
    }
    // Taking "one" leaves "two" and "three" waiting, and after the close neither way of polling
    // may return them.
    EXPECT_EQ(*port.tryReceive()->get<QString>(), QStringLiteral("one"));
    port.close();
    EXPECT_FALSE(port.tryReceive());
    EXPECT_FALSE(port.receive(0));
}

TEST(ReceivePort, AHandlerThatClosesItsPortHearsNothingMore)
{
    ReceivePort port;
    ReceivePort other;
    QStringList seen;
    port.listen([&](const PortMessage &message) {
        seen << *message.get<QString>();
        // Closes the port from within its own handler, while "dropped" is still queued behind
        // "other". The other port's messages have to go on unaffected.
        port.close();
    });
    other.listen([&](const PortMessage &message) { seen << *message.get<QString>(); });
    // All four wait in the thread's mailbox before the first is handed out.
    port.sendPort().send("first");
    other.sendPort().send("other");
    port.sendPort().send("dropped");
    other.sendPort().send("other again");
    drainAll();
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas
    // into more macro arguments.
    EXPECT_EQ(seen,
        (QStringList {
            QStringLiteral("first"), QStringLiteral("other"), QStringLiteral("other again") }));
}

// Runs `send` against a port nobody listens to, then polls it empty and returns the messages in
// order. This works because `send` has finished before the first poll; anything sent later from
// another thread would be missed. The port ends with the call, so the returned messages must not
// depend on it.
QList<PortMessage> sent(const std::function<void(const SendPort &)> &send)
{
    ReceivePort port;
    send(port.sendPort());
    QList<PortMessage> messages;
    while (auto message = port.tryReceive()) {
        messages << *message;
    }
    return messages;
}

TEST(SendPortExtension, LogEntriesAndCrumbs)
{
    const auto messages = sent([](const SendPort &port) {
        SendPortExtension::sendWarning(port, QStringLiteral("w"));
        SendPortExtension::sendError(port, QStringLiteral("w"));
        // The last argument asks for bold. Errors are plain without it, whereas the warning above
        // comes out bold unasked.
        SendPortExtension::sendError(port, QStringLiteral("b"), true);
        SendPortExtension::sendBreadCrumb(port, QStringLiteral("Start"));
    });
    ASSERT_EQ(messages.size(), 4);
    EXPECT_EQ(messages[0].get<QVLogInfo>()->severity(), ErrorSeverity::warning);
    EXPECT_TRUE(messages[0].get<QVLogInfo>()->bold());
    EXPECT_EQ(messages[1].get<QVLogInfo>()->severity(), ErrorSeverity::error);
    EXPECT_FALSE(messages[1].get<QVLogInfo>()->bold());
    EXPECT_TRUE(messages[2].get<QVLogInfo>()->bold());
    EXPECT_EQ(*messages[3].get<BreadCrumbItem>(), BreadCrumbItem::plain(QStringLiteral("Start")));
}

TEST(SendPortExtension, SendExceptionSendsAnEventOnlyForWhatCanGiveAStack)
{
    // An exception without a stack trace: its text, line by line, as plain errors.
    const auto lines = sent([](const SendPort &port) {
        try {
            // Thrown and caught for real because std::current_exception() gives a null pointer
            // outside a handler.
            throw FormatException(QStringLiteral("Invalid radix-10 number\n12x"));
        } catch (...) {
            SendPortExtension::sendException(port, std::current_exception());
        }
    });
    // The line break in the message splits it in two, and the type name stands in front of the
    // first line only.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].get<QVLogInfo>()->message(),
        QStringLiteral("FormatException: Invalid radix-10 number"));
    EXPECT_EQ(lines[1].get<QVLogInfo>()->message(), QStringLiteral("12x"));
    for (const auto &line : lines) {
        EXPECT_EQ(line.get<QVLogInfo>()->severity(), ErrorSeverity::error);
        EXPECT_FALSE(line.get<QVLogInfo>()->bold());
    }

    // Errors always go as one event, with or without a recorded stack.
    for (bool withStack : { true, false }) {
        const auto events = sent([withStack](const SendPort &port) {
            RangeError error(QStringLiteral("bad index"));
            error.setStackTrace(withStack ? QStringLiteral("#0 x") : QString());
            // Copies the error by its static type, RangeError, so no throw is needed to get a
            // pointer to it.
            SendPortExtension::sendException(port, std::make_exception_ptr(error));
        });
        ASSERT_EQ(events.size(), 1);
        const auto *event = events[0].get<ExceptionEvent>();
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->exception.message, QStringLiteral("bad index"));
        EXPECT_EQ(event->exception.stackTrace, withStack ? QStringLiteral("#0 x") : QString());
    }

    // An exception that recorded a stack trace also goes as an event.
    const auto withTrace = sent([](const SendPort &port) {
        Exception exception(QStringLiteral("failed"));
        exception.setStackTrace(QStringLiteral("#0 y"));
        SendPortExtension::sendException(port, std::make_exception_ptr(exception));
    });
    ASSERT_EQ(withTrace.size(), 1);
    // get() gives a null pointer when the message holds another type, so this alone tells an event
    // from a log entry.
    EXPECT_NE(withTrace[0].get<ExceptionEvent>(), nullptr);
}

TEST(EventBus, DeliversAfterTheFiringCodeByTypeAndStopsAtCancel)
{
    EventBus bus;
    QStringList seen;
    // The subscription is kept because cancel() is called on it further down; the one for texts is
    // not kept and still delivers.
    auto numbers = bus.on<int>([&seen](const int &n) { seen << QString::number(n); });
    bus.on<QString>([&seen](const QString &text) { seen << text; });
    bus.fire(1);
    bus.fire(QStringLiteral("a"));
    // Firing only queues: no listener has run until the thread's tasks are drained. Then both
    // arrive in the order fired, although they are of different types.
    EXPECT_TRUE(seen.isEmpty());
    drainAll();
    EXPECT_EQ(seen, (QStringList { QStringLiteral("1"), QStringLiteral("a") }));
    bus.fire(2);
    // Cancelled after the 2 was fired but before its delivery, so the size staying at 2 shows that
    // a waiting event is dropped too.
    numbers.cancel();
    drainAll();
    EXPECT_EQ(seen.size(), 2);
    bus.fire(2.5); // nobody listens to doubles
    drainAll();
    EXPECT_EQ(seen.size(), 2);
}

} // namespace
} // namespace qv
