/*
 * These tests drive a QueueProvider through adding, reordering, clearing, selecting, removing,
 * resetting and error reporting, and check the tasks' order and flags along with the notifications
 * sent. Queue items are shared pointers, so a test keeps a handle to the very object in the queue
 * and can change or inspect it directly. Notifications are counted from the moment a counter is
 * attached, so where a test creates its counter decides which steps are included.
 */
#include "runner_test_jobs.h"

#include <pkg_simple_runner/queue_provider.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace qv {
namespace {

using test::TestForm;

// An empty name leaves the form without a file, which files() shows as "--".
QueueProvider::Item task(const QString &file = {})
{
    auto form = std::make_unique<TestForm>();
    if (!file.isEmpty()) {
        form->setFile(file);
    }
    return std::make_shared<QueueItemProvider>(std::move(form));
}

// Counts the notifications of a notifier.
struct QueueCounter
{
    // The listener captures this counter's address, so a copy of the counter would keep its own
    // count and never be incremented.
    explicit QueueCounter(QVChangeNotifier &notifier)
    {
        notifier.addListener([this] { ++count; });
    }

    int count = 0;
};

QStringList files(const QueueProvider &queue)
{
    QStringList result;
    for (const auto &item : queue.items()) {
        result << item->formParameters().file().value_or(QStringLiteral("--"));
    }
    return result;
}

TEST(QueueProvider, AddingTheSameFileAgainReplacesTheTaskAtTheEnd)
{
    QueueProvider queue;
    QueueCounter notified(queue);
    auto first = task(QStringLiteral("/in/a.xlsx"));
    queue.add(first);
    queue.add(task(QStringLiteral("/in/b.xlsx")));
    // The old task gets a processed flag and an error, so the checks below show that the
    // replacement starts without them.
    first->setProcessed(true);
    first->setErrors({ QVLogInfo(QStringLiteral("x"), ErrorSeverity::error) });
    auto again = task(QStringLiteral("/in/a.xlsx"));
    queue.add(again);
    EXPECT_EQ(
        files(queue), (QStringList { QStringLiteral("/in/b.xlsx"), QStringLiteral("/in/a.xlsx") }));
    // Comparing shared pointers checks identity: the queue holds the new object, not the old one
    // moved to the end.
    EXPECT_EQ(queue.items().back(), again);
    EXPECT_FALSE(again->processed());
    EXPECT_TRUE(again->errors().isEmpty());
    // Three adds give three notifications: replacing a task does not announce its removal
    // separately, and changing a task's own state does not notify the queue.
    EXPECT_EQ(notified.count, 3);

    // Two tasks without a file count as the same file.
    queue.add(task());
    queue.add(task());
    // Two tasks with files plus one without; had the second fileless task been appended, the size
    // would be 4.
    EXPECT_EQ(queue.items().size(), 3u);
}

TEST(QueueProvider, ReorderMovesATaskToItsNewIndexAndAlwaysNotifies)
{
    struct Row
    {
        int from;
        int to;
        QStringList order;
    };

    // The target index counts after the task has been taken out: for 0 to 2, removing A leaves B,
    // C, and inserting at 2 gives B, C, A.
    const Row rows[] = { { 0, 2, { "B", "C", "A" } }, { 2, 0, { "C", "A", "B" } },
        { 1, 1, { "A", "B", "C" } } };
    for (const auto &row : rows) {
        SCOPED_TRACE(QStringLiteral("%1 -> %2").arg(row.from).arg(row.to).toStdString());
        QueueProvider queue;
        for (const char *name : { "A", "B", "C" }) {
            queue.add(task(QString::fromLatin1(name)));
        }
        // Attached after the adds, so the expected count of 1 belongs to reorder() alone, even for
        // the row that moves nothing.
        QueueCounter notified(queue);
        queue.reorder(row.from, row.to);
        EXPECT_EQ(files(queue), row.order);
        EXPECT_EQ(notified.count, 1);
    }
    QueueProvider queue;
    queue.add(task(QStringLiteral("A")));
    // With a single task the only valid index is 0, so a target equal to the size is already out
    // of range.
    EXPECT_THROW(queue.reorder(0, 1), std::out_of_range);
}

TEST(QueueProvider, ClearNotifiesOnlyWhenItHeldTasks)
{
    QueueProvider queue;
    QueueCounter notified(queue);
    queue.clear();
    EXPECT_EQ(notified.count, 0);
    for (const char *name : { "A", "B", "C" }) {
        queue.add(task(QString::fromLatin1(name)));
    }
    // The three adds have notified too; resetting the count isolates clear().
    notified.count = 0;
    queue.clear();
    EXPECT_TRUE(queue.isEmpty());
    EXPECT_EQ(notified.count, 1);
}

TEST(QueueProvider, SelectLeavesExactlyOneSelectedTask)
{
    QueueProvider queue;
    auto a = task(QStringLiteral("A"));
    auto b = task(QStringLiteral("B"));
    queue.add(a);
    queue.add(b);
    queue.select(a);
    queue.select(b);
    EXPECT_FALSE(a->selected());
    EXPECT_TRUE(b->selected());

    // Selecting the selected task clears and sets its flag again.
    QueueCounter taskNotified(*b);
    QueueCounter queueNotified(queue);
    queue.select(b);
    EXPECT_TRUE(b->selected());
    EXPECT_EQ(taskNotified.count, 2);
    // The task's two flag changes reach the queue's listeners as one notification.
    EXPECT_EQ(queueNotified.count, 1);

    queue.remove(b);
    EXPECT_EQ(files(queue), QStringList { QStringLiteral("A") });
    // Removing the selected task does not pass the selection on to a remaining one.
    EXPECT_FALSE(a->selected());
    queue.remove(b); // absent: only a notification
    EXPECT_EQ(queue.items().size(), 1u);
}

TEST(QueueProvider, NextProcessedAndReset)
{
    QueueProvider queue;
    auto a = task(QStringLiteral("A"));
    auto b = task(QStringLiteral("B"));
    queue.add(a);
    queue.add(b);
    // next() gives the first unprocessed task in queue order without removing it, and null once
    // all are processed.
    EXPECT_EQ(queue.next(), a);
    a->setProcessed(true);
    EXPECT_EQ(queue.next(), b);
    b->setProcessed(true);
    EXPECT_EQ(queue.next(), nullptr);
    EXPECT_EQ(queue.processed(), 2);

    QueueCounter queueNotified(queue);
    QueueCounter aNotified(*a);
    queue.reset();
    EXPECT_EQ(queue.processed(), 0);
    EXPECT_EQ(aNotified.count, 1);
    // reset() is announced by the task whose flag changes; a listener on the queue alone does not
    // hear of it.
    EXPECT_EQ(queueNotified.count, 0);
}

TEST(QueueProvider, SetErrorsReplacesTheEntriesOfTheTaskWithTheFormsId)
{
    QueueProvider queue;
    auto a = task(QStringLiteral("A"));
    queue.add(a);
    const QVLogInfo old(QStringLiteral("old"), ErrorSeverity::error);
    const QVLogInfo fresh(QStringLiteral("fresh"), ErrorSeverity::error);
    const QVLogInfo warning(QStringLiteral("w"), ErrorSeverity::warning);
    a->setErrors({ old });

    TestForm other;
    queue.setErrors(other, { fresh });
    EXPECT_EQ(a->errors().size(), 1);
    EXPECT_EQ(a->errors().first().id(), old.id());

    TestForm loaded;
    // Only the id is copied and no file is set, so the match rests on the id, not on the form
    // object or its file.
    loaded.setId(a->formParameters().id());
    queue.setErrors(loaded, { fresh });
    queue.setWarnings(loaded, { warning });
    // ASSERT stops the test here if the list is empty, since first() needs an element.
    ASSERT_EQ(a->errors().size(), 1);
    EXPECT_EQ(a->errors().first().id(), fresh.id());
    ASSERT_EQ(a->warnings().size(), 1);
    EXPECT_EQ(a->warnings().first().id(), warning.id());
}

TEST(QueueItemProvider, TextForm)
{
    auto item = task();
    // The form's own text is taken from the form, so this test pins down only the wrapping text.
    const QString form = item->formParameters().toString();
    EXPECT_EQ(item->toString(),
        QStringLiteral("QueueItem(formParameters: ") + form
            + QStringLiteral(", warnings: [], errors: [], processed: "
                             "false, selected: false)"));
}

} // namespace
} // namespace qv
