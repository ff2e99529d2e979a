/*
 * Tests the log viewer store: adding and clearing entries through actions, reading them back by
 * limit or severity, writing them to a file and announcing changes, along with the ids and times
 * of the entries themselves. Calling an action only queues it, so tests drain the microtask queue
 * before they look at the store. File writes and the release of cleared entries finish later
 * still, and tests wait for those with waitUntil().
 */
#include <pkg_core/qv_exceptions.h>
#include <pkg_core/qv_microtask_queue.h>
#include <pkg_core_ui/qv_log_viewer_store.h>
#include <test_support/qv_file_io.h>
#include <test_support/qv_test_support.h>

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

namespace {

using qv::ErrorSeverity;
using qv::QVLogInfo;
using qv::QVLogViewerStore;

void drain()
{
    qv::MicrotaskQueue::current().drain();
}

QStringList messages(const QList<QVLogInfo> &entries)
{
    QStringList out;
    for (const auto &e : entries) {
        out << e.message();
    }
    return out;
}

// Messages run from 1 to count, so the text of an entry tells its position. The drain stores the
// entries before this returns. A second call on the same store starts again at 1.
void addMany(QVLogViewerStore &store, int count)
{
    for (int i = 1; i <= count; ++i) {
        store.actions().add(QVLogInfo(QString::number(i)));
    }
    drain();
}

TEST(QVLogViewerStore, AddReachesItemsInCallOrderBeforeLaterListeners)
{
    QVLogViewerStore store;
    QStringList seenByViewer;
    store.actions().add.listen([&](const QVLogInfo &entry) {
        // A later listener always finds the entry already stored.
        ASSERT_FALSE(store.items().isEmpty());
        EXPECT_EQ(store.items().last().id(), entry.id());
        seenByViewer << entry.message();
    });
    auto first = store.actions().add(QVLogInfo(QStringLiteral("a")));
    store.actions().add(QVLogInfo(QStringLiteral("b")));
    EXPECT_TRUE(store.items().isEmpty()); // nothing is delivered before the call returns
    bool reached = false;
    // Completion of the action must not be reported before its entry is in the store.
    first.whenDone([&](std::exception_ptr) {
        reached = true;
        EXPECT_TRUE(messages(store.items()).contains(QStringLiteral("a")));
    });
    drain();
    EXPECT_TRUE(reached);
    EXPECT_EQ(messages(store.items()), QStringList({ "a", "b" }));
    EXPECT_EQ(seenByViewer, QStringList({ "a", "b" }));

    // Clear and add share one call order, so the clear removes a and b but spares c, which was
    // added after it.
    store.actions().clear();
    store.actions().add(QVLogInfo(QStringLiteral("c")));
    drain();
    EXPECT_EQ(messages(store.items()), QStringList({ "c" }));
}

TEST(QVLogViewerStore, FetchAllLimits)
{
    struct Row
    {
        int size;
        double limit;
        int first; // message of the first entry of the result, 0 when empty
        int count;
    };

    // A limit is cut to a whole number and the newest entries are kept: 250 entries with limit 100
    // give 151 to 250, and 5 entries with limit 2.9 give 4 and 5. NaN and infinity act as no
    // limit.
    static const Row kRows[] = {
        { 30, 100, 1, 30 },
        { 250, 100, 151, 100 },
        { 5, 2.9, 4, 2 },
        { 5, 0, 0, 0 },
        { 5, 5, 1, 5 },
        { 0, 3, 0, 0 },
        { 4, std::nan(""), 1, 4 },
        { 4, HUGE_VAL, 1, 4 },
    };
    for (const Row &row : kRows) {
        SCOPED_TRACE(
            QStringLiteral("%1 entries, limit %2").arg(row.size).arg(row.limit).toStdString());
        QVLogViewerStore store;
        addMany(store, row.size);
        const auto result = store.fetchAll(row.limit);
        ASSERT_EQ(result.size(), row.count);
        for (int i = 0; i < row.count; ++i) {
            EXPECT_EQ(result[i].message(), QString::number(row.first + i));
        }
    }
    QVLogViewerStore store;
    addMany(store, 3);
    EXPECT_EQ(store.fetchAll().size(), 3);
    const auto snapshot = store.fetchAll(2);
    addMany(store, 1);
    // The store now has four entries, but the earlier result still holds the last two of the first
    // three.
    EXPECT_EQ(messages(snapshot), QStringList({ "2", "3" }));
    // A negative limit is refused, whereas zero is valid and gives an empty list.
    EXPECT_THROW(store.fetchAll(-1), qv::RangeError);
}

TEST(QVLogViewerStore, WarningsAndErrorsKeepOrder)
{
    QVLogViewerStore store;
    // Neither info nor the default severity counts as a warning or an error.
    store.actions().add(QVLogInfo(QStringLiteral("i"), ErrorSeverity::info));
    store.actions().add(QVLogInfo(QStringLiteral("o")));
    drain();
    EXPECT_FALSE(store.hasWarnings());
    EXPECT_FALSE(store.hasErrors());
    EXPECT_TRUE(store.warnings().isEmpty());
    EXPECT_TRUE(store.errors().isEmpty());

    store.actions().add(QVLogInfo(QStringLiteral("e1"), ErrorSeverity::error, true));
    store.actions().add(QVLogInfo(QStringLiteral("w1"), ErrorSeverity::warning));
    store.actions().add(QVLogInfo(QStringLiteral("e2"), ErrorSeverity::error));
    store.actions().add(QVLogInfo(QStringLiteral("w2"), ErrorSeverity::warning));
    drain();
    EXPECT_TRUE(store.hasWarnings());
    EXPECT_TRUE(store.hasErrors());
    EXPECT_EQ(messages(store.errors()), QStringList({ "e1", "e2" }));
    EXPECT_EQ(messages(store.warnings()), QStringList({ "w1", "w2" }));
    // The filtered list hands out the stored entries themselves, ids included: the first error is
    // at index 2, behind i and o.
    EXPECT_EQ(store.errors().first().id(), store.items()[2].id());
}

// A long log is let go of a slice per turn of the event loop; the store is empty at once, and
// entries or lists held elsewhere stay whole.
TEST(QVLogViewerStore, ClearingALongLogEmptiesItAtOnceAndLeavesHeldEntriesWhole)
{
    QVLogViewerStore store;
    // Two full slices and a remainder, so the release needs several turns and ends on a partial
    // slice.
    const int count = 2 * QVLogViewerStore::kReleaseSlice + 7;
    for (const bool snapshotHeld : { false, true }) {
        SCOPED_TRACE(snapshotHeld);
        for (int i = 1; i <= count; ++i) {
            // Every thousandth entry is an error. The error list then has count / 1000 entries and
            // ends at the highest multiple of 1000 within count; a count of 2507, say, would give
            // 2 errors, the last being "2000".
            store.actions().add(QVLogInfo(
                QString::number(i), i % 1000 == 0 ? ErrorSeverity::error : ErrorSeverity::info));
        }
        drain();
        // A log file being written holds the list as well: the release waits for it.
        QList<QVLogInfo> snapshot = snapshotHeld ? store.fetchAll() : QList<QVLogInfo>();
        // A single entry and the error list are held across the clear as well, and are read again
        // once the release is over.
        const QVLogInfo kept = store.items().at(count - 1);
        const QList<QVLogInfo> errors = store.errors();
        store.actions().clear();
        store.actions().add(QVLogInfo(QStringLiteral("next")));
        drain();
        EXPECT_EQ(messages(store.items()), QStringList({ "next" }));
        EXPECT_FALSE(store.hasErrors());
        EXPECT_GT(QVLogViewerStore::entriesAwaitingRelease(), 0);
        if (snapshotHeld) {
            // The release's first look finds the list held and leaves it whole.
            QCoreApplication::sendPostedEvents();
            EXPECT_EQ(QVLogViewerStore::entriesAwaitingRelease(), count);
            ASSERT_EQ(snapshot.size(), count);
            EXPECT_EQ(snapshot.first().message(), QStringLiteral("1"));
            EXPECT_EQ(snapshot.last().message(), QString::number(count));
            // Dropping the snapshot lets the release go ahead, so that the wait below can reach
            // zero.
            snapshot = {};
        }
        // The number awaiting release is static, not kept per store, so each round waits for zero
        // before the next one begins.
        ASSERT_TRUE(
            qv::test::waitUntil([] { return QVLogViewerStore::entriesAwaitingRelease() == 0; }));
        EXPECT_EQ(kept.message(), QString::number(count));
        EXPECT_EQ(errors.size(), count / 1000);
        EXPECT_EQ(errors.last().message(), QString::number(count / 1000 * 1000));
        // Removes "next"; left in, it would shift the positions and the size that the second round
        // expects.
        store.actions().clear();
        drain();
    }
}

TEST(QVLogViewerStore, WritesOneLinePerEntry)
{
    qv::test::TempDir dir;
    QVLogViewerStore store;
    const QString path = dir.file(QStringLiteral("in.log"));
    {
        QFile old(path); // an older, longer log is replaced, not appended to
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // The enclosing block closes this file, so its 1000 bytes are on disk before the store
        // writes to the same path.
        old.write(QByteArray(1000, 'x'));
    }
    const QStringList texts { QStringLiteral("Start"), QStringLiteral("Row: a, b  c"),
        QStringLiteral("Fout: ë €"), QStringLiteral("two\nlines") };
    for (const auto &t : texts) {
        store.actions().add(QVLogInfo(t, ErrorSeverity::info));
    }
    drain();
    bool written = false;
    store.writeToFile(path).whenDone([&](std::exception_ptr e) {
        EXPECT_FALSE(e);
        written = true;
    });
    ASSERT_TRUE(qv::test::waitUntil([&] { return written; }));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString content = QString::fromUtf8(file.readAll());
    // The times are not known beforehand, so the expected text is built from the stored entries. A
    // line feed inside a message is written as it is, and "two\nlines" takes up two lines of the
    // file.
    QString expected;
    for (const auto &entry : store.items()) {
        expected += entry.time() + QStringLiteral("  ") + entry.message() + QLatin1Char('\n');
    }
    EXPECT_EQ(content, expected);
    static const QRegularExpression kTime(
        QStringLiteral(R"(\A\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}\z)"));
    for (const auto &entry : store.items()) {
        EXPECT_TRUE(kTime.match(entry.time()).hasMatch()) << entry.time().toStdString();
    }
}

TEST(QVLogViewerStore, EmptyStoreWritesEmptyFileAndFailureLeavesStore)
{
    qv::test::TempDir dir;
    QVLogViewerStore store;
    const QString path = dir.file(QStringLiteral("empty.log"));
    bool written = false;
    store.writeToFile(path).whenDone([&](std::exception_ptr) { written = true; });
    ASSERT_TRUE(qv::test::waitUntil([&] { return written; }));
    QFile file(path);
    ASSERT_TRUE(file.exists());
    // With nothing to write, the file is still created and has no content.
    EXPECT_EQ(file.size(), 0);

    store.actions().add(QVLogInfo(QStringLiteral("x")));
    drain();
    QString failure;
    // The parent folders do not exist and are not created, so the file cannot be opened. The error
    // arrives through whenDone(), not as a throw from the call, and the store keeps its entry.
    store.writeToFile(dir.file(QStringLiteral("missing/folder/x.log")))
        .whenDone([&](std::exception_ptr e) { failure = qv::exceptionText(e); });
    ASSERT_TRUE(qv::test::waitUntil([&] { return !failure.isEmpty(); }));
    EXPECT_TRUE(failure.startsWith(QStringLiteral("FileSystemException: Cannot open file")))
        << failure.toStdString();
    EXPECT_EQ(store.items().size(), 1);
}

TEST(QVLogViewerStore, WritesAreTheEntriesAsAskedAndKeepTheirOrder)
{
    // Each write takes the entries as they stand when it is asked for, whatever the store does
    // meanwhile, and two writes to one file land in the order asked: the later one stays.
    qv::test::TempDir dir;
    QVLogViewerStore store;
    const QString first = dir.file(QStringLiteral("first.log"));
    const QString same = dir.file(QStringLiteral("same.log"));
    for (int i = 0; i < 20000; ++i) {
        store.actions().add(QVLogInfo(QStringLiteral("row %1").arg(i)));
    }
    drain();
    int done = 0;
    // All three writes share this callback; the files are read only after it has counted 3
    // completions.
    const auto count = [&done](std::exception_ptr error) {
        EXPECT_FALSE(error);
        ++done;
    };
    store.writeToFile(first).whenDone(count);
    store.writeToFile(same).whenDone(count);
    // The two writes above were asked for before this clear, so they must still carry all 20000
    // rows.
    store.actions().clear();
    store.actions().add(QVLogInfo(QStringLiteral("after")));
    drain();
    // This write is asked for when the store holds only "after", and goes to a file that an
    // earlier write also targets.
    store.writeToFile(same).whenDone(count);
    ASSERT_TRUE(qv::test::waitUntil([&] { return done == 3; }));

    const QList<QByteArray> lines = qv::test::readFile(first).split('\n');
    ASSERT_EQ(lines.size(), 20001); // the last line feed leaves an empty piece
    EXPECT_TRUE(lines.at(19999).endsWith("  row 19999"));
    EXPECT_TRUE(qv::test::readFile(same).endsWith("  after\n"));
    // One line feed means that the 20000 rows of the earlier write were replaced, not added to.
    EXPECT_EQ(qv::test::readFile(same).count('\n'), 1);
}

TEST(QVLogInfo, IdsAreFreshAndTimesShareTheMillisecond)
{
    // The fixed 4 is the UUID version, and the 8, 9, a or b after the next hyphen marks the
    // variant.
    static const QRegularExpression kUuid4(QStringLiteral(
        R"(\A[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\z)"));
    QList<QVLogInfo> entries;
    for (int i = 0; i < 200; ++i) {
        entries.append(QVLogInfo(QStringLiteral("m")));
    }
    // Among 200 entries built in a row at least one neighbouring pair is expected to have equal
    // times, while their ids must differ, so a time alone does not identify an entry.
    bool sameMillisecond = false;
    for (int i = 0; i + 1 < entries.size(); ++i) {
        EXPECT_NE(entries[i].id(), entries[i + 1].id());
        sameMillisecond = sameMillisecond || entries[i].time() == entries[i + 1].time();
    }
    EXPECT_TRUE(sameMillisecond);
    EXPECT_TRUE(kUuid4.match(entries[0].id()).hasMatch()) << entries[0].id().toStdString();
    // Copying keeps the id and the time; it does not make a new entry.
    const QVLogInfo copy = entries[0];
    EXPECT_EQ(copy.id(), entries[0].id());
    EXPECT_EQ(copy.time(), entries[0].time());
    // An entry built from a message alone has severity ok and is not bold.
    EXPECT_EQ(copy.severity(), ErrorSeverity::ok);
    EXPECT_FALSE(copy.bold());
    EXPECT_EQ(copy.toString(), copy.time() + QStringLiteral("  m"));
    EXPECT_EQ(
        qv::errorSeverityText(ErrorSeverity::warning), QStringLiteral("ErrorSeverity.warning"));
}

TEST(QVFormattersMixin, FormatTimestampInLocalTime)
{
    const QByteArray oldTz = qgetenv("TZ");
    // qgetenv() returns an empty array for an unset variable and for an empty one, so this flag is
    // needed to restore the right state.
    const bool hadTz = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", "XXX-1"); // one hour ahead of UTC
    // The C library takes up the changed TZ through tzset(), hence the second call after the old
    // value is back.
    tzset();
    EXPECT_EQ(qv::QVFormattersMixin::formatTimestamp(0), QStringLiteral("--"));
    EXPECT_EQ(qv::QVFormattersMixin::formatTimestamp(-5), QStringLiteral("--"));
    // One millisecond after the epoch reads 01:00 in this zone, whereas zero and negative
    // timestamps give the "--" placeholder.
    EXPECT_EQ(qv::QVFormattersMixin::formatTimestamp(1), QStringLiteral("1970-01-01 01:00:00.001"));
    // 2026-09-29 04:21:08.123 local
    EXPECT_EQ(qv::QVFormattersMixin::formatTimestamp(1790652068123LL),
        QStringLiteral("2026-09-29 04:21:08.123"));
    if (hadTz) {
        qputenv("TZ", oldTz);
    } else {
        qunsetenv("TZ");
    }
    tzset();
}

} // namespace

namespace {

TEST(QVLogViewerStore, ChangeAnnouncementsAreRateLimited)
{
    QVLogViewerStore store;
    int changes = 0;
    store.listen([&](qv::QVStore &) { ++changes; });
    for (int i = 0; i < 20; ++i) {
        store.actions().add(QVLogInfo(QString::number(i)));
    }
    drain();
    // Only the announcements are limited; all 20 entries are in the store straight after the
    // drain.
    EXPECT_EQ(store.items().size(), 20);
    // A burst of twenty triggers is announced at its start and once more after the window.
    ASSERT_TRUE(qv::test::waitUntil([&] { return changes >= 2; }));
    qv::test::drainAll();
    // Two announcements are expected and a third is tolerated, which is still far from one for
    // each of the 20 entries.
    EXPECT_LE(changes, 3);
}

} // namespace
