/*
 * Drives whole processing passes through a WorkerRunnerController, with its queue, event bus and
 * background worker, and checks what a user would find afterwards. A test puts forms in the queue,
 * starts a pass and waits for the pass-ended handler; meanwhile listeners record log entries,
 * crumb rows, toasts and busy changes. The file name given to a task selects what the test
 * worker's job does. The log store and the crumb row are static and shared by all tests, so the
 * fixture clears them first and cancels its store listeners at the end. The last tests check the
 * model and the controller's static text helpers without a pass.
 */
#include "runner_test_jobs.h"

#include <pkg_core/qv_exceptions.h>
#include <pkg_core_ui/qv_platform_util.h>
#include <pkg_simple_runner/background_worker.h>
#include <pkg_simple_runner/busy_provider.h>
#include <pkg_simple_runner/receive_port.h>
#include <pkg_simple_runner/runner_events.h>
#include <pkg_simple_runner/worker_runner_controller.h>
#include <test_support/qv_test_support.h>

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>

#include <gtest/gtest.h>

#include <chrono>

namespace qv {
namespace {

using test::drainAll;
using test::TempDir;
using test::TestForm;
using test::waitUntil;

// An entry as "<severity letter>[*] <message>": E error, W warning, I info, O ok; * for bold.
// The elapsed time of a ready line reads T.
QString code(const QVLogInfo &entry)
{
    // Matches a whole ready line only, such as "Ready (0:00:01.234000)" or "Klaar (--)". The
    // literal 000 is there because times are measured in milliseconds but printed with six
    // decimals.
    static const QRegularExpression ready(
        QStringLiteral("\\A(Ready|Klaar) \\((--|\\d+:\\d\\d:\\d\\d\\.\\d{3}000)\\)\\z"));
    QString letter;
    switch (entry.severity()) {
    case ErrorSeverity::error:
        letter = QStringLiteral("E");
        break;
    case ErrorSeverity::warning:
        letter = QStringLiteral("W");
        break;
    case ErrorSeverity::info:
        letter = QStringLiteral("I");
        break;
    case ErrorSeverity::ok:
        letter = QStringLiteral("O");
        break;
    default:
        letter = QStringLiteral("?");
    }
    // Just the time is masked and the word is kept, so "Klaar (0:00:01.234000)" becomes "Klaar
    // (T)" and a run in the wrong language still fails the comparison.
    QString message = entry.message();
    const auto match = ready.match(message);
    if (match.hasMatch()) {
        message = match.captured(1) + QStringLiteral(" (T)");
    }
    return letter + (entry.bold() ? QStringLiteral("* ") : QStringLiteral(" ")) + message;
}

QStringList codes(const QList<QVLogInfo> &entries)
{
    QStringList result;
    for (const auto &entry : entries) {
        result << code(entry);
    }
    return result;
}

// The log file's lines without their time stamps (23 characters and two blanks).
QStringList logFileMessages(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A missing file gives one telling line instead of an empty list, so that a failed
        // comparison shows the cause.
        return { QStringLiteral("<no log file>") };
    }
    QStringList result;
    static const QRegularExpression stamp(
        QStringLiteral("\\A\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}  "));
    const QString text = QString::fromUtf8(file.readAll());
    // EXPECT and not ASSERT, because gtest's fatal assertions can only be used in functions that
    // return void.
    EXPECT_TRUE(text.endsWith(QLatin1Char('\n')));
    // Skipping empty parts drops the piece after the final newline. A message that is itself empty
    // would still be kept, since its line carries a time stamp.
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        EXPECT_TRUE(stamp.match(line).hasMatch()) << line.toStdString();
        result << line.mid(25);
    }
    return result;
}

QStringList crumbTexts(const QList<BreadCrumbItem> &crumbs)
{
    QStringList result;
    for (const auto &crumb : crumbs) {
        result << crumb.content;
    }
    return result;
}

QVBuildVersion testBuildVersion()
{
    return QVBuildVersion(QStringLiteral("pkg_test"), QStringLiteral("Build 2026-09-29 - 04:21:08"),
        QStringLiteral("Revision 1"), QStringLiteral("Version 1.2.3"));
}

// The header of a run is built from testBuildVersion(): the package name, then the bare number out
// of "Version 1.2.3", then user and host. The platform is fixed as linux, so the tests that
// compare the header pass only there.
QString expectedHeader()
{
    return QStringLiteral("pkg_test/1.2.3/")
        + PlatformUtil::username().value_or(QStringLiteral("--")) + QLatin1Char('@')
        + QSysInfo::machineHostName() + QStringLiteral(" (linux)");
}

// Owns everything a pass needs and records what it does. A test adds tasks with addTask(), runs
// them with runPass() and then compares the store, the log files and the recorded lists. m_valid
// is declared before m_form, which holds a pointer to it, and m_bus before the controller that
// uses it, so each is destroyed after its user.
class WorkerRunner : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_controller = std::make_unique<WorkerRunnerController>(WorkerRunnerController::Setup {
            &m_bus, test::testWorker(), testBuildVersion(), nullptr, {} });
        m_controller->setToastHandler([this](const QString &text) { m_toasts << text; });
        m_controller->setPassEndedHandler([this](bool failed) {
            ++m_passes;
            m_lastPassFailed = failed;
        });
        // The busy flag is driven purely by the bus events here, so the tests' checks of m_busy
        // also check that the BusyEvent and ReadyEvent of a run come in pairs.
        m_bus.on<BusyEvent>([this](const BusyEvent &) { m_busy.setBusy(true); });
        m_bus.on<ReadyEvent>([this](const ReadyEvent &) { m_busy.setBusy(false); });
        m_bus.on<int>([this](const int &value) { m_numbers << value; });
        // Everything the store receives, and the crumb rows and abort ports the model showed.
        auto &actions = WorkerRunnerModel::store().actions();
        // m_seen follows the store entry by entry and is emptied with it, so it holds what arrived
        // since the last clear.
        m_storeListeners << actions.add.listen([this](const QVLogInfo &entry) { m_seen << entry; });
        m_storeListeners << actions.clear.listen([this] { m_seen.clear(); });
        m_controller->model().addListener([this] {
            m_crumbRows << crumbTexts(WorkerRunnerModel::crumbs());
            // The model's clear notifies before the store's clear action has run.
            if (!WorkerRunnerModel::store().isEmpty()) {
                // The log of a run is replaced by the summary when the pass ends, or by nothing if
                // the queue was emptied. Keeping the last log that was not empty at a notification
                // lets tests look at it afterwards.
                m_lastRunLog = codes(WorkerRunnerModel::store().items());
            }
            if (m_controller->model().abortPort()) {
                ++m_abortPortSeen;
            }
        });
        // Removes what an earlier test left in the static store and crumbs. The listeners are
        // already in place, so m_crumbRows begins with the row of this clear; drainAll() lets the
        // queued store action run before the test starts.
        m_controller->model().clear();
        drainAll();
    }

    void TearDown() override
    {
        // The store outlives the fixture and these listeners capture it, so they must be cancelled
        // before it goes. The controller is released next, and the last drainAll() handles what is
        // still queued while the other members exist.
        for (auto &listener : m_storeListeners) {
            listener.cancel();
        }
        m_controller.reset();
        drainAll();
    }

    void useDutch()
    {
        // The source is asked again at each run, so this has to be called before the pass whose
        // texts should be Dutch.
        m_controller->setTextSource([] { return std::make_shared<SimpleRunnerTextNl>(); });
    }

    void addTask(const QString &name)
    {
        // queueAdd() puts a copy in the queue and clears m_form, which is why the one form can
        // serve for several tasks in a row. The call sets a path only and creates no input file.
        m_form.setFile(m_dir.file(name));
        m_controller->queueAdd(m_form, m_queue);
        drainAll();
    }

    QString logOf(const QString &name) const
    {
        QString base = name;
        // Cuts at the last dot, so "chatty.xlsx" gives "chatty.log" in the test's directory. A
        // name without a dot would give just ".log", because truncate() treats a negative position
        // as zero.
        base.truncate(name.lastIndexOf(QLatin1Char('.')));
        return m_dir.file(base + QStringLiteral(".log"));
    }

    // Leaves a log from an earlier run, so that a test can tell whether a run replaced it, removed
    // it or left it alone.
    void writeOldLog(const QString &name)
    {
        QFile file(logOf(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old\n");
    }

    // Runs a whole pass, as "Start processing" does, and waits for its end.
    void runPass()
    {
        // The count is taken before the start, so the wait ends with this pass and not an earlier
        // one. It relies on the pass-ended handler: a test that makes a new controller must set
        // that handler again, or the wait fails.
        const int before = m_passes;
        m_controller->queueProcess(m_form, m_queue);
        ASSERT_TRUE(waitUntil([&] { return m_passes > before; }));
        drainAll();
    }

    QStringList storeCodes() const { return codes(WorkerRunnerModel::store().items()); }

    TempDir m_dir;
    EventBus m_bus;
    QueueProvider m_queue;
    MyFormIsValidProvider m_valid;
    BusyProvider m_busy;
    TestForm m_form { &m_valid };
    std::unique_ptr<WorkerRunnerController> m_controller;
    QList<QVActionSubscription> m_storeListeners;
    QList<QVLogInfo> m_seen;
    // One row for each notification of the model, so a crumb row that was visible only during the
    // run can still be found after the clear.
    QList<QStringList> m_crumbRows;
    QStringList m_lastRunLog;
    QStringList m_toasts;
    QList<int> m_numbers;
    // Counts the notifications at which a port was registered; the port is gone again by the time
    // a pass has ended.
    int m_abortPortSeen = 0;
    int m_passes = 0;
    bool m_lastPassFailed = false;
};

TEST_F(WorkerRunner, AddingATaskQueuesACopyAndClearsFormAndLog)
{
    m_controller->model().addLogInfo(QVLogInfo(QStringLiteral("left over")));
    m_controller->model().addCrumb(BreadCrumbItem::plain(QStringLiteral("old")));
    drainAll();
    m_form.setFile(m_dir.file(QStringLiteral("quiet.xlsx")));
    const QString formId = m_form.id();
    m_controller->queueAdd(m_form, m_queue);
    drainAll();

    ASSERT_EQ(m_queue.items().size(), 1u);
    const auto &task = m_queue.items().front()->formParameters();
    EXPECT_EQ(task.file(), m_dir.file(QStringLiteral("quiet.xlsx")));
    // The queued copy gets an id of its own, and the cleared form gets a new one too, so neither
    // shares the id the form had before.
    EXPECT_NE(task.id(), formId);
    EXPECT_FALSE(m_form.file());
    EXPECT_NE(m_form.id(), formId);
    EXPECT_FALSE(m_valid.isValid());
    EXPECT_TRUE(WorkerRunnerModel::store().isEmpty());
    EXPECT_TRUE(WorkerRunnerModel::crumbs().isEmpty());

    // An invalid form adds nothing.
    m_controller->queueAdd(m_form, m_queue);
    EXPECT_EQ(m_queue.items().size(), 1u);
}

// One language's expectations in the notation of code(). The log leaves out the header line, which
// the test puts in front; the summary is what the store holds once the pass has ended.
struct LanguageCase
{
    bool dutch;
    QStringList log;
    QStringList summary;

    // gtest finds this friend by argument-dependent lookup and uses it to name the row in failure
    // messages instead of dumping its bytes.
    friend void PrintTo(const LanguageCase &row, std::ostream *out)
    {
        *out << (row.dutch ? "Dutch" : "English");
    }
};

class WorkerRunnerLanguages : public WorkerRunner,
                              public ::testing::WithParamInterface<LanguageCase>
{
};

TEST_P(WorkerRunnerLanguages, ACompletedRunLogsItsLinesInOrderAndWritesTheLogFile)
{
    const LanguageCase &row = GetParam();
    if (row.dutch) {
        useDutch();
    }
    addTask(QStringLiteral("chatty.xlsx"));
    // The file is later compared as a whole, so a leftover "old" line would show that the run had
    // appended to the log and not replaced it.
    writeOldLog(QStringLiteral("chatty.xlsx"));
    runPass();

    QStringList expected { QStringLiteral("I ") + expectedHeader() };
    expected += row.log;
    // The log file holds the whole run; the store now holds the pass's summary.
    QStringList fileLines;
    for (const QString &line : expected) {
        // The file has neither severity nor bold mark, so everything up to the first blank is cut:
        // "E* the Error inside" becomes "the Error inside" and "I ." becomes ".".
        fileLines << line.mid(line.indexOf(QLatin1Char(' ')) + 1);
    }
    QStringList fileSeen = logFileMessages(logOf(QStringLiteral("chatty.xlsx")));
    ASSERT_EQ(fileSeen.size(), fileLines.size());
    static const QRegularExpression time(QStringLiteral("\\((--|[0-9:.]+)\\)\\z"));
    for (QString &line : fileSeen) {
        // The file's real time is masked here, since code() does that for store entries only:
        // "Ready (0:00:01.234000)" becomes "Ready (T)".
        line.replace(time, QStringLiteral("(T)"));
    }
    EXPECT_EQ(fileSeen, fileLines);
    EXPECT_EQ(storeCodes(), row.summary);

    // The crumb row of the run, the registered port, the flags and the task.
    const QString ready = row.dutch ? QStringLiteral("Klaar") : QStringLiteral("Ready");
    // Searched among all recorded rows, because the summary has cleared the crumbs by now.
    EXPECT_TRUE(m_crumbRows.contains(
        QStringList { QStringLiteral("Start"), QStringLiteral("Row 1"), ready }));
    EXPECT_TRUE(WorkerRunnerModel::crumbs().isEmpty());
    EXPECT_GT(m_abortPortSeen, 0);
    EXPECT_FALSE(m_controller->model().abortPort());
    EXPECT_FALSE(m_controller->model().aborting());
    EXPECT_FALSE(m_controller->isRunning());
    EXPECT_FALSE(m_busy.isBusy());
    // The job sends a plain int as well as its log entries, and the 7 must reach the bus listener
    // for int exactly once.
    EXPECT_EQ(m_numbers, QList<int> { 7 });
    EXPECT_FALSE(m_lastPassFailed);
    ASSERT_EQ(m_queue.items().size(), 1u);
    const auto &task = *m_queue.items().front();
    // A pass that ends well resets its tasks, so the next start runs the whole queue again. The
    // form then shows the task itself, with the id of the queued copy.
    EXPECT_FALSE(task.processed());
    EXPECT_EQ(m_form.id(), task.formParameters().id());
    EXPECT_EQ(m_form.file(), m_dir.file(QStringLiteral("chatty.xlsx")));
    // The run logs two entries of severity error, but the closing "Completed with errors" line is
    // not stored with the task; only the job's own error counts.
    ASSERT_EQ(task.errors().size(), 1);
    ASSERT_EQ(task.warnings().size(), 1);
    EXPECT_EQ(task.warnings().first().message(), QStringLiteral("stored warning"));
}

// Both rows run the same job on the same texts. Only the error word differs, so "the Error inside"
// is the error in English and plain information in Dutch, and "Fout in regel 3" the other way
// round. The job's own "Start" crumb is not translated.
INSTANTIATE_TEST_SUITE_P(, WorkerRunnerLanguages,
    ::testing::Values(LanguageCase { false,
                          { "I .", "I Start", "I .", "I Row: a, b", "I* # Heading", "I first",
                              "E* the Error inside", "I Fout in regel 3", "W stored warning",
                              "I perform work on chatty.xlsx", "I .", "I Ready (T)", "I .",
                              "E* Completed with errors" },
                          { "O* chatty.xlsx", "E* the Error inside", "W stored warning" } },
        LanguageCase { true,
            { "I .", "I Start", "I .", "I Row: a, b", "I* # Heading", "I first",
                "I the Error inside", "E* Fout in regel 3", "W stored warning",
                "I perform work on chatty.xlsx", "I .", "I Klaar (T)", "I .",
                "E* Voltooid met fouten" },
            { "O* chatty.xlsx", "E* Fout in regel 3", "W stored warning" } }),
    [](const auto &param) { return param.param.dutch ? "Dutch" : "English"; });

TEST_F(WorkerRunner, TheSummaryRepeatsTheRunsOwnEntries)
{
    addTask(QStringLiteral("chatty.xlsx"));
    runPass();
    // The summary's entries are the run's own entries: the same ids as in the task.
    const auto &task = *m_queue.items().front();
    const auto items = WorkerRunnerModel::store().items();
    ASSERT_EQ(items.size(), 3);
    // Item 0 is the line with the file name, so the task's single error and single warning follow
    // at 1 and 2.
    EXPECT_EQ(items[1].id(), task.errors().first().id());
    EXPECT_EQ(items[2].id(), task.warnings().first().id());
}

TEST_F(WorkerRunner, APassOverTwoCleanTasksEndsWithAnOkSummary)
{
    addTask(QStringLiteral("quiet1.xlsx"));
    addTask(QStringLiteral("quiet2.xlsx"));
    int busyChanges = 0;
    m_busy.addListener([&busyChanges] { ++busyChanges; });
    runPass();
    // Each task gives a bold line with its file name and then "ok" when it stored no errors or
    // warnings; a "." line separates two tasks.
    EXPECT_EQ(
        storeCodes(), (QStringList { "O* quiet1.xlsx", "O ok", "O .", "O* quiet2.xlsx", "O ok" }));
    // Each run raises and lowers the flag once, so two tasks make four changes. The flag therefore
    // goes down between the tasks, although the pass is still active.
    EXPECT_EQ(busyChanges, 4);
    for (const char *name : { "quiet1.xlsx", "quiet2.xlsx" }) {
        SCOPED_TRACE(name);
        QStringList lines = logFileMessages(logOf(QString::fromLatin1(name)));
        // Six lines: the header, a dot, "Start", two more dots and the ready line. A clean run
        // adds no "Completed" line after it.
        ASSERT_EQ(lines.size(), 6);
        EXPECT_TRUE(lines[5].startsWith(QStringLiteral("Ready (")));
        lines.removeLast();
        EXPECT_EQ(lines, (QStringList { expectedHeader(), ".", "Start", ".", "." }));
    }
    for (const auto &task : m_queue.items()) {
        EXPECT_FALSE(task->processed());
    }
    EXPECT_EQ(m_form.id(), m_queue.items().back()->formParameters().id());

    // "Start processing" again runs the whole queue again.
    runPass();
    // Still five and not ten, because the entries of the first pass are cleared before the second
    // one's summary is shown.
    EXPECT_EQ(storeCodes().size(), 5);
}

TEST_F(WorkerRunner, ARunWithWarningsOnlyEndsWithCompletedWithWarnings)
{
    addTask(QStringLiteral("warn.xlsx"));
    runPass();
    const QStringList lines = logFileMessages(logOf(QStringLiteral("warn.xlsx")));
    ASSERT_GE(lines.size(), 3);
    // The dot and the closing line come after the ready line, so they are the last thing written
    // and the first to be missing if the file were closed too early.
    EXPECT_EQ(lines.mid(lines.size() - 2),
        (QStringList { QStringLiteral("."), QStringLiteral("Completed with warnings") }));
    EXPECT_EQ(storeCodes(), (QStringList { "O* warn.xlsx", "W* odd cell" }));
    EXPECT_EQ(code(m_queue.items().front()->warnings().first()), QStringLiteral("W* odd cell"));
}

TEST_F(WorkerRunner, TheLogFileHoldsTheClosingLinesWhenEveryMessageIsHandedOverAlone)
{
    // Each message its own turn of the event loop: the most that other tasks can come between.
    ReceivePort::setSliceBudget(std::chrono::microseconds(0));

    struct Restore
    {
        ~Restore() { ReceivePort::setSliceBudget(ReceivePort::kSliceBudget); }
    } restore;

    addTask(QStringLiteral("warn.xlsx"));
    addTask(QStringLiteral("quiet.xlsx"));
    runPass();
    const QStringList warned = logFileMessages(logOf(QStringLiteral("warn.xlsx")));
    ASSERT_GE(warned.size(), 3);
    // With warnings the ready line is third from the end, followed by the dot and the closing
    // line; the clean run below ends with the ready line itself.
    EXPECT_TRUE(warned.at(warned.size() - 3).startsWith(QStringLiteral("Ready (")))
        << warned.join('|').toStdString();
    EXPECT_EQ(warned.mid(warned.size() - 2),
        (QStringList { QStringLiteral("."), QStringLiteral("Completed with warnings") }));
    const QStringList quiet = logFileMessages(logOf(QStringLiteral("quiet.xlsx")));
    ASSERT_FALSE(quiet.isEmpty());
    EXPECT_TRUE(quiet.last().startsWith(QStringLiteral("Ready (")))
        << quiet.join('|').toStdString();
    EXPECT_EQ(storeCodes(),
        (QStringList { "O* warn.xlsx", "W* odd cell", "O .", "O* quiet.xlsx", "O ok" }));
}

TEST_F(WorkerRunner, AStartWhileThePassWaitsForItsLogFileRunsOnceThatPassHasEnded)
{
    // The summary is shown and the window is ready again while the last log file is still being
    // written; a Start then is not lost: it runs the queue again once the pass has ended.
    addTask(QStringLiteral("quiet.xlsx"));
    bool startedAgain = false;
    // The "ok" entry belongs to the summary, so this start comes from inside the pass, before its
    // ended handler. The flag limits it to the first summary; otherwise the second pass would
    // start a third, and so on.
    auto listener = WorkerRunnerModel::store().actions().add.listen([&](const QVLogInfo &entry) {
        if (!startedAgain && entry.message() == QStringLiteral("ok")) {
            startedAgain = true;
            m_controller->queueProcess(m_form, m_queue);
        }
    });
    m_controller->queueProcess(m_form, m_queue);
    ASSERT_TRUE(waitUntil([&] { return m_passes == 2; }));
    // The lambda refers to local variables and the store lives on after the test, so the
    // subscription has to end here.
    listener.cancel();
    drainAll();
    EXPECT_TRUE(startedAgain);
    EXPECT_EQ(m_passes, 2);
    EXPECT_EQ(storeCodes(), (QStringList { "O* quiet.xlsx", "O ok" }));
    EXPECT_TRUE(logFileMessages(logOf(QStringLiteral("quiet.xlsx")))
                    .last()
                    .startsWith(QStringLiteral("Ready (")));
}

TEST_F(WorkerRunner, ATaskWhoseFormDoesNotValidateIsSkipped)
{
    // Added straight to the queue, because queueAdd() refuses a form that is not valid. This form
    // has no file, hence the "--" in the summary.
    m_queue.add(std::make_shared<QueueItemProvider>(std::make_unique<TestForm>(&m_valid)));
    addTask(QStringLiteral("quiet.xlsx"));
    runPass();
    // The skipped task has no errors stored and is therefore listed as "ok"; it does not keep the
    // next task from running.
    EXPECT_EQ(storeCodes(), (QStringList { "O* --", "O ok", "O .", "O* quiet.xlsx", "O ok" }));
    EXPECT_EQ(QFile::exists(logOf(QStringLiteral("quiet.xlsx"))), true);
}

// The file name chooses how the job fails. failureLines are the entries between the fixed opening
// of the log and its closing error lines. In these rows a bold failure line goes with a toast of
// the same text, and a plain one has none.
struct FailureCase
{
    const char *file;
    bool dutch;
    QStringList failureLines;
    QStringList toasts;

    friend void PrintTo(const FailureCase &row, std::ostream *out)
    {
        *out << row.file << (row.dutch ? " Dutch" : " English");
    }
};

class WorkerRunnerFailures : public WorkerRunner, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(WorkerRunnerFailures, AFailedRunReportsAndStopsThePass)
{
    const FailureCase &row = GetParam();
    if (row.dutch) {
        useDutch();
    }
    const QString name = QString::fromLatin1(row.file);
    addTask(name);
    addTask(QStringLiteral("quiet.xlsx"));
    writeOldLog(name);
    runPass();

    const QString errorWord = row.dutch ? QStringLiteral("Fout") : QStringLiteral("Error");
    QStringList expected { QStringLiteral("I ") + expectedHeader(), "I .", "I Start", "I ." };
    expected += row.failureLines;
    expected += { "I .", QStringLiteral("E ") + errorWord,
        QStringLiteral("E ")
            + (row.dutch ? SimpleRunnerTextNl().processingIsAborted()
                         : SimpleRunnerTextEn().processingIsAborted()) };
    // What arrived and what the store now holds are the same, since a failed pass shows no summary
    // and leaves the run's log, and its crumbs, on view.
    EXPECT_EQ(codes(m_seen), expected);
    EXPECT_EQ(storeCodes(), expected);
    EXPECT_EQ(crumbTexts(WorkerRunnerModel::crumbs()), (QStringList { "Start", errorWord }));
    EXPECT_EQ(m_toasts, row.toasts);
    EXPECT_TRUE(m_lastPassFailed);
    EXPECT_FALSE(m_controller->isRunning());
    EXPECT_FALSE(m_busy.isBusy());
    // After a failure the aborting flag stays up until the next start, which lowers it, as checked
    // at the end.
    EXPECT_TRUE(m_controller->model().aborting());
    // The old log is removed and no new one takes its place, so a failed run leaves no log that
    // could pass for its result.
    EXPECT_FALSE(QFile::exists(logOf(name)));
    ASSERT_EQ(m_queue.items().size(), 2u);
    // The failed task counts as processed and the one behind it does not, so the next start skips
    // the failure and goes on with quiet.xlsx.
    EXPECT_TRUE(m_queue.items()[0]->processed());
    EXPECT_FALSE(m_queue.items()[1]->processed());
    EXPECT_FALSE(QFile::exists(logOf(QStringLiteral("quiet.xlsx"))));

    // "Start processing" goes on with the next task.
    runPass();
    EXPECT_TRUE(QFile::exists(logOf(QStringLiteral("quiet.xlsx"))));
    EXPECT_FALSE(m_controller->model().aborting());
}

INSTANTIATE_TEST_SUITE_P(, WorkerRunnerFailures,
    ::testing::Values(
        FailureCase { "format.xlsx", false,
            { "I Row: 1", "E FormatException: Invalid radix-10 number", "E 12x" }, {} },
        FailureCase { "format.xlsx", true,
            { "I Row: 1", "E FormatException: Invalid radix-10 number", "E 12x" }, {} },
        FailureCase { "range.xlsx", false,
            { "I Row: 1", "E* Index out of range", "E #0 job (job.cpp:1)",
                "E #1 main (main.cpp:2)" },
            { "Index out of range" } },
        FailureCase { "bare.xlsx", false, { "E* --" }, { "--" } },
        FailureCase { "number.xlsx", true, { "E 42" }, {} }),
    [](const auto &param) {
        // gtest wants unique names of letters, digits and underscores, so the extension is cut off
        // and the language added: format.xlsx occurs in both languages and gives "formatEnglish"
        // and "formatDutch".
        return QString::fromLatin1(param.param.file).section(QLatin1Char('.'), 0, 0).toStdString()
            + (param.param.dutch ? "Dutch" : "English");
    });

TEST_F(WorkerRunner, AFailureOfTheParametersCallbackFailsTheRunBeforeTheHeader)
{
    m_controller.reset();
    Worker worker = test::testWorker();
    worker.parametersCallback = [](QWidget *, FormParametersProvider &,
                                    const WorkerParameters &) -> std::unique_ptr<WorkerParameters> {
        // Thrown before the job is handed to the worker, so the log starts with the failure itself
        // and has no header or "Start" line.
        throw std::runtime_error("no parameters");
    };
    m_controller = std::make_unique<WorkerRunnerController>(
        WorkerRunnerController::Setup { &m_bus, worker, testBuildVersion(), nullptr, {} });
    // The handler belongs to the controller, so the one set in SetUp() went with the old
    // controller; runPass() cannot finish without it.
    m_controller->setPassEndedHandler([this](bool failed) {
        ++m_passes;
        m_lastPassFailed = failed;
    });
    addTask(QStringLiteral("quiet.xlsx"));
    writeOldLog(QStringLiteral("quiet.xlsx"));
    runPass();
    EXPECT_EQ(storeCodes(),
        (QStringList { "E no parameters", "I .", "E Error",
            QStringLiteral("E ") + SimpleRunnerTextEn().processingIsAborted() }));
    EXPECT_TRUE(m_lastPassFailed);
    EXPECT_FALSE(m_controller->isRunning());
    // Unlike a failure inside the job, this one comes before the old log is removed, so that file
    // is still there.
    EXPECT_TRUE(QFile::exists(logOf(QStringLiteral("quiet.xlsx"))));
}

TEST_F(WorkerRunner, AbortStopsAWaitingJobEmptiesTheQueueAndWritesNoLog)
{
    const QString abortText = QStringLiteral("E ") + SimpleRunnerTextEn().processingIsAborted();
    // Two jobs that wait for an abort: one answers it and ends in its own way, the other does not
    // answer.
    for (bool acknowledged : { false, true }) {
        SCOPED_TRACE(acknowledged ? "acknowledged" : "not acknowledged");
        const QString name =
            acknowledged ? QStringLiteral("abortack.xlsx") : QStringLiteral("abort.xlsx");
        addTask(name);
        addTask(QStringLiteral("quiet.xlsx"));
        writeOldLog(name);
        const int before = m_passes;
        m_controller->queueProcess(m_form, m_queue);
        // The port appears once the running job has registered it; waiting for it makes sure that
        // the abort reaches a job that is really waiting.
        ASSERT_TRUE(waitUntil([&] { return m_controller->model().abortPort().has_value(); }));
        m_controller->abort(m_queue);
        // The queue is emptied during the call itself, while the running job ends later.
        EXPECT_TRUE(m_queue.isEmpty());
        EXPECT_TRUE(m_controller->model().aborting());
        ASSERT_TRUE(waitUntil([&] { return m_passes > before; }));
        drainAll();

        // The run's log: the abort text only when the job did not answer the abort.
        EXPECT_EQ(m_lastRunLog.mid(m_lastRunLog.size() - 2),
            acknowledged ? (QStringList { "I .", "I Ready (T)" })
                         : (QStringList { "I Ready (T)", abortText }))
            << m_lastRunLog.join(QLatin1Char('\n')).toStdString();
        // The summary of the now empty queue left the log and the crumbs empty.
        EXPECT_TRUE(WorkerRunnerModel::store().isEmpty());
        EXPECT_TRUE(WorkerRunnerModel::crumbs().isEmpty());
        // An abort is not a failure: the pass ends without the failed flag and aborting is lowered
        // again, whereas a failed run leaves it raised.
        EXPECT_FALSE(m_lastPassFailed);
        EXPECT_FALSE(QFile::exists(logOf(name)));
        EXPECT_FALSE(QFile::exists(logOf(QStringLiteral("quiet.xlsx"))));
        EXPECT_FALSE(m_form.file());
        EXPECT_FALSE(m_valid.isValid());
        EXPECT_FALSE(m_controller->model().aborting());
        EXPECT_FALSE(m_controller->model().abortPort());
        EXPECT_FALSE(m_busy.isBusy());
    }
}

TEST_F(WorkerRunner, StartIsIgnoredWhileAPassIsActiveEvenBetweenTwoTasks)
{
    int busyEvents = 0;
    m_bus.on<BusyEvent>([&](const BusyEvent &) { ++busyEvents; });
    // "Start processing" pressed again as soon as the first run has ended: the busy flag is
    // down and the next step is only queued.
    int readyEvents = 0;
    bool betweenTasks = false;
    m_bus.on<ReadyEvent>([&](const ReadyEvent &) {
        // Acts on the first ReadyEvent alone, when the first task has ended and the second has not
        // begun. isRunning() is already false then, so only isPassActive() can tell that a start
        // must be ignored.
        if (++readyEvents == 1) {
            betweenTasks = !m_controller->isRunning() && m_controller->isPassActive();
            m_controller->queueProcess(m_form, m_queue);
        }
    });
    addTask(QStringLiteral("quiet1.xlsx"));
    addTask(QStringLiteral("quiet2.xlsx"));
    m_controller->queueProcess(m_form, m_queue);
    ASSERT_TRUE(waitUntil([&] { return m_passes == 1; }));
    drainAll();
    EXPECT_TRUE(betweenTasks);
    // One event per task. Had the extra start been accepted, there would be more runs and a second
    // pass. This differs from a start made while the last log file is being written, which is kept
    // for later.
    EXPECT_EQ(busyEvents, 2);
    EXPECT_EQ(m_passes, 1);
    EXPECT_FALSE(m_controller->isPassActive());
    EXPECT_EQ(
        storeCodes(), (QStringList { "O* quiet1.xlsx", "O ok", "O .", "O* quiet2.xlsx", "O ok" }));

    // After the pass, Start works again: the queue, reset by the summary, runs once more.
    runPass();
    EXPECT_EQ(busyEvents, 4);
}

TEST_F(WorkerRunner, TheTextsAreReadFromTheSourceAtEachRun)
{
    bool dutch = false;
    m_controller->setTextSource([&]() -> std::shared_ptr<const SimpleRunnerText> {
        if (dutch) {
            return std::make_shared<SimpleRunnerTextNl>();
        }
        // A null pointer from the source is allowed and makes the controller fall back on English,
        // which text() shows even before a run.
        return nullptr; // not ready yet: English
    });
    EXPECT_EQ(m_controller->text()->error(), QStringLiteral("Error"));
    addTask(QStringLiteral("quiet.xlsx"));
    runPass();
    EXPECT_TRUE(m_lastRunLog.contains(QStringLiteral("I Ready (T)")));
    dutch = true;
    // The first task is still queued, so the second pass runs two tasks with the same file, both
    // now in Dutch.
    addTask(QStringLiteral("quiet.xlsx"));
    runPass();
    EXPECT_TRUE(m_lastRunLog.contains(QStringLiteral("I Klaar (T)")))
        << m_lastRunLog.join(QLatin1Char('\n')).toStdString();
}

TEST_F(WorkerRunner, AClosedContextFailsWithAClearMessageBeforeValidation)
{
    auto *window = new QWidget;
    QWidget *seen = nullptr;
    Worker worker = test::testWorker();
    m_controller = std::make_unique<WorkerRunnerController>(
        WorkerRunnerController::Setup { &m_bus, worker, testBuildVersion(), window, {} });
    m_controller->setPassEndedHandler([this](bool failed) {
        ++m_passes;
        m_lastPassFailed = failed;
    });

    // Notes the context widget that each validation receives, so the test can see both which
    // window was passed and whether validation took place at all.
    class ContextForm : public TestForm
    {
    public:
        explicit ContextForm(QWidget **seen)
            : m_seen(seen)
        { }

        bool doValidate(QWidget *context) override
        {
            *m_seen = context;
            return TestForm::doValidate(context);
        }

        QWidget **m_seen;
    } form(&seen);

    form.setFile(m_dir.file(QStringLiteral("quiet.xlsx")));
    m_controller->queueAdd(form, m_queue);
    EXPECT_EQ(seen, window);
    // The controller must notice that its window has gone. Resetting seen afterwards lets a later
    // validation be told apart from the earlier one.
    delete window;
    seen = nullptr;

    const QString message = QStringLiteral(
        "Exception: The run panel's window has been closed; its form cannot be validated or run");
    form.setFile(m_dir.file(QStringLiteral("other.xlsx")));
    try {
        // queueAdd() throws straight to its caller and adds nothing. queueProcess() below meets
        // the same closed window but reports it as a failed pass with the message in the log.
        m_controller->queueAdd(form, m_queue);
        ADD_FAILURE() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.toString(), message);
    }
    EXPECT_EQ(seen, nullptr);
    EXPECT_EQ(m_queue.items().size(), 1u);

    const int before = m_passes;
    m_controller->queueProcess(form, m_queue);
    ASSERT_TRUE(waitUntil([&] { return m_passes > before; }));
    drainAll();
    EXPECT_TRUE(m_lastPassFailed);
    EXPECT_FALSE(m_controller->isRunning());
    EXPECT_EQ(seen, nullptr);
    EXPECT_EQ(storeCodes().first(), QStringLiteral("E ") + message);
}

TEST_F(WorkerRunner, ClosingDuringARunAbortsAndWaitsOnlyABoundedTime)
{
    // A job that stops at the abort: the worker ends within the wait.
    addTask(QStringLiteral("abort.xlsx"));
    m_controller->queueProcess(m_form, m_queue);
    ASSERT_TRUE(waitUntil([&] { return m_controller->model().abortPort().has_value(); }));
    m_controller->abortForClose(m_queue);
    EXPECT_TRUE(m_queue.isEmpty());
    // finish() returns true if the worker has ended within the given time. The worker can be used
    // again after that, as the second half of the test does.
    EXPECT_TRUE(BackgroundWorker::instance().finish(std::chrono::seconds(30)));
    EXPECT_FALSE(BackgroundWorker::instance().isStarted());

    // A job deaf to the abort (waiting for the office suite): the wait gives up, and the
    // input is untouched.
    ASSERT_TRUE(waitUntil([&] { return m_passes == 1; }));
    const QString input = m_dir.file(QStringLiteral("hold.xlsx"));
    {
        // A real input file, unlike in the other tests, so that its content can be compared after
        // the wait has given up.
        QFile file(input);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("whole input");
    }
    addTask(QStringLiteral("hold.xlsx"));
    m_controller->queueProcess(m_form, m_queue);
    // The job logs "held" once it is waiting. The size is tested first because last() must not be
    // called on an empty list.
    ASSERT_TRUE(waitUntil([&] { return m_seen.size() > 0 && m_seen.last().message() == "held"; }));
    m_controller->abortForClose(m_queue);
    QElapsedTimer waited;
    waited.start();
    EXPECT_FALSE(BackgroundWorker::instance().finish(std::chrono::milliseconds(100)));
    // A wide margin over the 100 ms asked for: the check is that the wait is bounded, not that it
    // is exact, so a slow machine does not fail it.
    EXPECT_LT(waited.elapsed(), 10000);
    QFile file(input);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "whole input");

    // Lets the held job go, so the one shared worker can end and the pass can be counted before
    // the fixture is torn down.
    test::releaseHold();
    EXPECT_TRUE(BackgroundWorker::instance().finish(std::chrono::seconds(30)));
    ASSERT_TRUE(waitUntil([&] { return m_passes == 2; }));
    drainAll();
}

TEST_F(WorkerRunner, AControllerThatGoesDuringARunHearsNothingMoreOfIt)
{
    int readyEvents = 0;
    m_bus.on<ReadyEvent>([&](const ReadyEvent &) { ++readyEvents; });
    addTask(QStringLiteral("hold.xlsx"));
    m_controller->queueProcess(m_form, m_queue);
    ASSERT_TRUE(waitUntil([&] { return m_seen.size() > 0 && m_seen.last().message() == "held"; }));
    // Destroyed in the middle of a run, while the job is still held; the release afterwards lets
    // the orphaned job complete with nobody listening.
    m_controller.reset();
    test::releaseHold();

    // The worker runs its jobs in turn and the window takes their outcomes in that order: once
    // a new controller's pass has ended, the old run's completion has come and gone unheard.
    m_controller = std::make_unique<WorkerRunnerController>(WorkerRunnerController::Setup {
        &m_bus, test::testWorker(), testBuildVersion(), nullptr, {} });
    m_controller->setPassEndedHandler([this](bool failed) {
        ++m_passes;
        m_lastPassFailed = failed;
    });
    addTask(QStringLiteral("quiet.xlsx"));
    runPass();
    // One ReadyEvent, from the new controller's run of quiet.xlsx. The old run fires none, and the
    // hold task is not run a second time.
    EXPECT_EQ(readyEvents, 1);
    EXPECT_EQ(m_passes, 1);
    EXPECT_FALSE(m_lastPassFailed);
    EXPECT_FALSE(QFile::exists(logOf(QStringLiteral("hold.xlsx"))));
    EXPECT_TRUE(QFile::exists(logOf(QStringLiteral("quiet.xlsx"))));
    // The summary covers the whole queue, so the task of the old controller is listed too, as "ok"
    // because no error was stored with it.
    EXPECT_EQ(
        storeCodes(), (QStringList { "O* hold.xlsx", "O ok", "O .", "O* quiet.xlsx", "O ok" }));
}

TEST_F(WorkerRunner, AnExceptionEventOfAPlainTextLogsItOnceWithoutToast)
{
    // Fired directly on the bus without any run: the controller listens for such events itself and
    // logs them as a plain error line.
    m_bus.fire(ExceptionEvent { WorkerFailure::fromText(QStringLiteral("plain text")) });
    drainAll();
    EXPECT_EQ(storeCodes(), QStringList { QStringLiteral("E plain text") });
    EXPECT_TRUE(m_toasts.isEmpty());
}

TEST_F(WorkerRunner, ARunOfThreeJobsOnTheWorker)
{
    // The run that the thread sanitizer watches: three jobs, texts, entries, crumbs, a port.
    addTask(QStringLiteral("chatty.xlsx"));
    addTask(QStringLiteral("warn.xlsx"));
    addTask(QStringLiteral("quiet.xlsx"));
    runPass();
    // The summary has a block per task in queue order with a "." between blocks; a task with
    // errors or warnings lists those instead of "ok".
    EXPECT_EQ(storeCodes(),
        (QStringList { "O* chatty.xlsx", "E* the Error inside", "W stored warning", "O .",
            "O* warn.xlsx", "W* odd cell", "O .", "O* quiet.xlsx", "O ok" }));
    for (const char *name : { "chatty.xlsx", "warn.xlsx", "quiet.xlsx" }) {
        EXPECT_TRUE(QFile::exists(logOf(QString::fromLatin1(name)))) << name;
    }
}

TEST(WorkerRunnerModel, TheCrumbRowKeepsAnEllipsisAndTheFiveNewest)
{
    struct Row
    {
        int count;
        QStringList shown;
    };

    // Up to six crumbs are shown in full. The seventh makes 1 and 2 give way to a single "...",
    // and the eighth drops 3 as well, so the row stays six long.
    const Row rows[] = {
        { 6, { "1", "2", "3", "4", "5", "6" } },
        { 7, { "...", "3", "4", "5", "6", "7" } },
        { 8, { "...", "4", "5", "6", "7", "8" } },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.count);
        WorkerRunnerModel model;
        model.clear();
        int notified = 0;
        model.addListener([&notified] { ++notified; });
        for (int i = 1; i <= row.count; ++i) {
            model.addCrumb(BreadCrumbItem::plain(QString::number(i)));
        }
        EXPECT_EQ(crumbTexts(WorkerRunnerModel::crumbs()), row.shown);
        EXPECT_EQ(notified, row.count);
        // The crumbs are static, so without this clear the next row, with its new model, would
        // start with the old ones.
        model.clear();
        drainAll();
    }
}

TEST(WorkerRunnerModel, AbortPortAndAbortingNotifyOnlyOnChange)
{
    WorkerRunnerModel model;
    int notified = 0;
    model.addListener([&notified] { ++notified; });
    ReceivePort port;
    model.setAbortPort(port.sendPort());
    model.setAbortPort(port.sendPort());
    model.setAborting(false);
    model.setAborting(true);
    model.setAborting(true);
    // Two of the five calls change something: the first port and the first true. The same port
    // again, false while already false, and a repeated true stay silent.
    EXPECT_EQ(notified, 2);
    model.clear();
    EXPECT_FALSE(model.aborting());
    EXPECT_EQ(notified, 3);
    drainAll();
}

TEST(WorkerRunnerController, ElapsedTimeText)
{
    struct Row
    {
        qint64 ms;
        const char *text;
    };

    // Zero and negative times read "--". 3723004 ms is 1 h, 2 min, 3 s and 4 ms, so
    // "1:02:03.004000"; 90000000 ms is 25 hours, which are not turned into days.
    static const Row rows[] = { { 0, "--" }, { -5, "--" }, { 1234, "0:00:01.234000" },
        { 3723004, "1:02:03.004000" }, { 90000000, "25:00:00.000000" } };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.ms);
        EXPECT_EQ(WorkerRunnerController::formattedDuration(row.ms), QString::fromLatin1(row.text));
    }
}

TEST(WorkerRunnerController, TheLineRuleMarksErrorsAndBoldLines)
{
    struct Row
    {
        bool dutch;
        const char *text;
        QStringList entries;
    };

    // A line with the error word, in exactly that case, becomes a bold error, and so do the lines
    // after it in the same text, but not those before it. A line starting with "# " is bold
    // information. A final newline adds an empty entry, which takes on the error state as well.
    const Row rows[] = {
        { false, "Error: one\ntwo", { "E* Error: one", "E* two" } },
        { false, "one\nan Error here", { "I one", "E* an Error here" } },
        { false, "# title", { "I* # title" } },
        { false, "an error in lower case", { "I an error in lower case" } },
        { true, "Fout: x", { "E* Fout: x" } },
        { true, "Error: x", { "I Error: x" } },
        { false, "line\n", { "I line", "I " } },
        { false, "Error line\n", { "E* Error line", "E* " } },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        const SimpleRunnerTextNl dutch;
        const SimpleRunnerTextEn english;
        // The two texts are of different types, so one side is cast to the common base; the
        // reference then binds to the chosen object without a copy.
        const SimpleRunnerText &text =
            row.dutch ? static_cast<const SimpleRunnerText &>(dutch) : english;
        EXPECT_EQ(codes(WorkerRunnerController::logEntriesOfText(
                      QString::fromUtf8(row.text), text.error())),
            row.entries);
    }
}

} // namespace
} // namespace qv
