/*
 * Checks two services against small shell scripts that stand in for brew and uname, so that each
 * case fixes what the program prints and how it ends. A script records its arguments, runs or
 * process id in files next to itself, and the tests read these to see what the service really
 * started. Most answers are compared together with the log lines they leave. Services keep state
 * per thread, so the tables of cases reset the thread's instances before each case and fetch the
 * service anew.
 */
#include "qv_fake_programs.h"

#include <pkg_core/qv_process_runner.h>
#include <pkg_local_services/qv_brew_service.h>
#include <pkg_local_services/qv_cpu_architecture_service.h>
#include <pkg_local_services/qv_local_service_not_present_exception.h>

#include <QObject>

#include <gtest/gtest.h>

#include <optional>
#include <signal.h>

namespace {

using qv::BrewService;
using qv::CpuArchitecture;
using qv::CpuArchitectureService;
using qv::LocalServiceNotPresentException;
using qv::test::readLines;
using qv::test::recordingBody;
using qv::test::writeProgram;

// Turns the expected exception into its message, so that one comparison covers both the throw and
// the text. Another type of exception passes through and fails the test.
QString failure(const std::function<void()> &call)
{
    try {
        call();
    } catch (const LocalServiceNotPresentException &e) {
        return e.message();
    }
    return QStringLiteral("<none>");
}

class BrewServiceTest : public qv::test::FakeProgramsTest
{
};

// A failed check is not remembered as an answer: the same service object throws first and finds
// the program later, with no reset in between.
TEST_F(BrewServiceTest, AMissingPackageManagerRaisesOnEveryCheck)
{
    // The third fixed folder is not one of the package manager's.
    writeProgram(fixed(), QStringLiteral("brew"), QString());
    auto &service = BrewService::instance();
    const QString hint = QStringLiteral("https://brew.sh\nUse the instructions to install.");
    EXPECT_EQ(failure([&] { service.isPresent(); }), hint);
    // After a check that threw, the service still counts as not initialized, so the question
    // throws too.
    EXPECT_EQ(failure([&] { service.hasOutdatedFormulae(); }),
        QStringLiteral("BrewService is not initialized."));
    // Installed while the program runs: the next check finds it.
    writeProgram(own(), QStringLiteral("brew"), QString());
    EXPECT_TRUE(service.isPresent());
}

TEST_F(BrewServiceTest, ListsOutdatedPackagesOnePerLine)
{
    struct Case
    {
        const char *name;
        QString output;
        bool outdated;
        QStringList traces;
    };

    // Blank lines are not packages: two newlines alone mean nothing is outdated, and the one
    // between the two names is left out of the joined list.
    const Case cases[] = {
        { "nothing", QString(), false, {} },
        { "only empty lines", QStringLiteral("printf '\\n\\n'"), false, {} },
        { "two packages", QStringLiteral("printf 'node\\n\\npython@3.12\\n'"), true,
            { QStringLiteral("INFO BrewService: BrewService.hasOutdatedFormulae(Outdated: node, "
                             "python@3.12)") } },
    };
    captureLog();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        qv::LocalServices::resetThreadInstances();
        const QString brewPath =
            writeProgram(brew(), QStringLiteral("brew"), recordingBody(c.output));
        auto &service = BrewService::instance();
        ASSERT_TRUE(service.isPresent());
        // Cleared after the presence check, because the whole log is compared below and should
        // hold just what the question wrote.
        m_log->clear();
        EXPECT_EQ(service.hasOutdatedFormulae(), c.outdated);
        EXPECT_EQ(readLines(brewPath + QStringLiteral(".args")),
            QStringList { QStringLiteral("outdated") });
        // The command line is logged first in every case; the list of packages follows when there
        // is one.
        const QStringList expected = QStringList {
            QStringLiteral("INFO BrewService: BrewService.hasOutdatedFormulae([PROCESS] ")
            + brewPath + QStringLiteral(" outdated)")
        } + c.traces;
        EXPECT_EQ(log(), expected);
    }
}

// The question at start-up, asked without waiting: the same answer, handed back later.
TEST_F(BrewServiceTest, AsksWithoutWaitingAndAnswersOnThisThread)
{
    captureLog();

    const struct
    {
        const char *name;
        QString output;
        bool outdated;
    } cases[] = {
        { "nothing", QString(), false },
        { "two packages", QStringLiteral("printf 'node\\n\\npython@3.12\\n'"), true },
        { "a failing program", QStringLiteral("echo node; kill -9 $$"), false },
    };

    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        qv::LocalServices::resetThreadInstances();
        const QString brewPath =
            writeProgram(brew(), QStringLiteral("brew"), recordingBody(c.output));
        auto &service = BrewService::instance();
        ASSERT_TRUE(service.isPresent());
        m_log->clear();
        QObject context;
        std::optional<bool> answer;
        service.checkOutdatedFormulae(&context, [&](bool outdated) { answer = outdated; });
        // The answer comes through the event loop, so the test has to wait for it. The optional
        // stays empty until then, which tells "no answer yet" from "nothing outdated".
        ASSERT_TRUE(qv::test::waitUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(*answer, c.outdated);
        EXPECT_EQ(readLines(brewPath + QStringLiteral(".args")),
            QStringList { QStringLiteral("outdated") });
        EXPECT_EQ(log().filter(QStringLiteral("BrewService.checkOutdatedFormulae(Outdated: ")),
            c.outdated ? QStringList { QStringLiteral("INFO BrewService: "
                                                      "BrewService.checkOutdatedFormulae(Outdated: "
                                                      "node, python@3.12)") }
                       : QStringList());
    }
}

// A package manager that never answers: past the time limit the answer is "nothing outdated",
// a warning says why, and the program is stopped. A context gone first hears nothing.
TEST_F(BrewServiceTest, AProgramThatNeverAnswersIsStoppedAtTheTimeLimit)
{
    captureLog();
    // exec replaces the shell with sleep under the same process id, so the id in the file is that
    // of the program that must be stopped, and no child is left behind.
    const QString brewPath = writeProgram(
        brew(), QStringLiteral("brew"), QStringLiteral("echo $$ > \"$0.pid\"\nexec sleep 600"));
    auto &service = BrewService::instance();
    ASSERT_TRUE(service.isPresent());
    const auto running = [&] {
        const QString pidFile = brewPath + QStringLiteral(".pid");
        // Empty until the program has written it.
        const QStringList lines = QFile::exists(pidFile) ? readLines(pidFile) : QStringList();
        const int pid = lines.isEmpty() ? 0 : lines.first().toInt();
        // Signal 0 sends nothing and just tests whether the process exists. The check for a
        // positive id matters, since kill with 0 addresses the test's own process group and would
        // succeed.
        return pid > 0 && ::kill(pid, 0) == 0;
    };
    for (const bool contextGoes : { false, true }) {
        SCOPED_TRACE(contextGoes ? "the context goes first" : "the time runs out");
        // Both rounds use the same script path, so without this the second round could read the
        // process id of the first.
        QFile::remove(brewPath + QStringLiteral(".pid"));
        m_log->clear();
        auto context = std::make_unique<QObject>();
        std::optional<bool> answer;
        // Takes the place of the timer: the service hands over its limit and what to do when it
        // runs out, and the test decides when that happens instead of waiting.
        std::function<void()> giveUp;
        int limit = 0;
        service.checkOutdatedFormulae(
            context.get(), [&](bool outdated) { answer = outdated; },
            [&](int milliseconds, std::function<void()> then) {
                limit = milliseconds;
                giveUp = std::move(then);
            });
        EXPECT_EQ(limit, BrewService::kOutdatedTimeoutMs);
        // The script has to be up before the time runs out or the context goes; otherwise the
        // check that it ends could pass without it ever having run.
        ASSERT_TRUE(qv::test::waitUntil(running));
        EXPECT_FALSE(answer.has_value());
        if (contextGoes) {
            context.reset();
        } else {
            giveUp();
            ASSERT_TRUE(answer.has_value());
            EXPECT_FALSE(*answer);
            EXPECT_EQ(log().filter(QStringLiteral("WARNING")),
                QStringList { QStringLiteral("WARNING BrewService: ") + brewPath
                    + QStringLiteral(" outdated gave no answer within 10 s and was stopped") });
        }
        // Holds for both rounds: the program must end when its context goes, not just when the
        // time is up.
        EXPECT_TRUE(qv::test::waitUntil([&] { return !running(); }));
        qv::test::drainAll();
        if (contextGoes) {
            giveUp(); // late: the program has ended, and no one is told
            EXPECT_FALSE(answer.has_value());
            EXPECT_TRUE(log().filter(QStringLiteral("WARNING")).isEmpty());
        }
    }
}

// The blocking form of the question gives the program the same time: a runner that reports
// the time as run out gives "nothing outdated" and the warning.
TEST_F(BrewServiceTest, TheBlockingQuestionHasTheSameTimeLimit)
{
    // Reports a timeout at once, without running anything, and keeps the limits it was given. Its
    // output names a package on purpose: partial output must not turn the answer into true.
    struct TimedOut : qv::QVProcessRunner
    {
        qv::QVProcessResult run(const QString &, const QStringList &, const QString &,
            int timeoutMs, const QMap<QString, QString> &) override
        {
            limits << timeoutMs;
            qv::QVProcessResult result;
            result.started = true;
            result.timedOut = true;
            result.stdOut = QStringLiteral("node\n"); // what came before the time ran out
            return result;
        }

        QList<int> limits;
    };

    captureLog();
    // The script is never run for the question, but the presence check needs to find a file there.
    const QString brewPath = writeProgram(brew(), QStringLiteral("brew"), QString());
    auto &service = BrewService::instance();
    ASSERT_TRUE(service.isPresent());
    auto runner = std::make_shared<TimedOut>();
    qv::QVProcessRunner::setDefault(runner);
    const bool outdated = service.hasOutdatedFormulae();
    // Put back before the expectations, so that later tests do not get this runner.
    qv::QVProcessRunner::setDefault(nullptr);
    EXPECT_FALSE(outdated);
    // One entry proves both that the program was run once and that it got the same limit as the
    // form that does not wait.
    EXPECT_EQ(runner->limits, QList<int> { BrewService::kOutdatedTimeoutMs });
    EXPECT_EQ(log().filter(QStringLiteral("WARNING")),
        QStringList { QStringLiteral("WARNING BrewService: ") + brewPath
            + QStringLiteral(" outdated gave no answer within 10 s and was stopped") });
}

class CpuArchitectureServiceTest : public qv::test::FakeProgramsTest
{
};

TEST_F(CpuArchitectureServiceTest, ReadsTheArchitectureOnce)
{
    struct Case
    {
        const char *name;
        QString body;
        CpuArchitecture architecture;
        bool errorLine;
    };

    // The two kinds of unknown differ: i686 was read but is not handled, which is logged as an
    // error, while output of a program that exits with 1 is not looked at, even if it says arm64.
    const Case cases[] = {
        { "arm64", QStringLiteral("echo arm64"), CpuArchitecture::arm64, false },
        { "x86_64", QStringLiteral("printf x86_64"), CpuArchitecture::x86_64, false },
        { "x64-based", QStringLiteral("echo 'x64-based PC'"), CpuArchitecture::x86_64, false },
        { "32-bit", QStringLiteral("echo i686"), CpuArchitecture::unknown, true },
        { "failing", QStringLiteral("echo arm64; exit 1"), CpuArchitecture::unknown, false },
    };
    captureLog();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        qv::LocalServices::resetThreadInstances();
        // Counts its runs in "<program>.runs".
        const QString uname = writeProgram(own(), QStringLiteral("uname"),
            QStringLiteral("echo run >> \"$0.runs\"\n") + recordingBody(c.body));
        // The script appends to this file and each case writes to the same path, so a file left
        // from the case before would make the count 2 instead of 1.
        QFile::remove(uname + QStringLiteral(".runs"));
        auto &service = CpuArchitectureService::instance();
        ASSERT_TRUE(service.isPresent());
        m_log->clear();
        EXPECT_EQ(service.getCpuArchitecture(), c.architecture);
        // The second call must come from memory, as the single run below shows. This holds for
        // unknown as well, so a failed reading is not tried again.
        EXPECT_EQ(service.getCpuArchitecture(), c.architecture);
        EXPECT_EQ(readLines(uname + QStringLiteral(".runs")).size(), 1);
        EXPECT_EQ(readLines(uname + QStringLiteral(".args")), QStringList { QStringLiteral("-m") });
        // Asked twice, the i686 case still logs one line, since the remembered answer is not
        // judged anew.
        EXPECT_EQ(log().filter(QStringLiteral("Unhandled CPU architecture: ")).size(),
            c.errorLine ? 1 : 0);
    }
    EXPECT_EQ(qv::toString(CpuArchitecture::arm64), QStringLiteral("CpuArchitecture.arm64"));
}

// The order of calls is the point here: the question fails as not initialized before the first
// check, that check throws the hint, the next returns false, and the question then fails as not
// available. The brew service differs, as it throws on each check.
TEST_F(CpuArchitectureServiceTest, AMissingUnameRaisesOnceThenIsUnavailable)
{
    auto &service = CpuArchitectureService::instance();
    EXPECT_EQ(failure([&] { service.getCpuArchitecture(); }),
        QStringLiteral("CpuArchitectureService is not initialized."));
    EXPECT_EQ(failure([&] { service.isPresent(); }),
        QStringLiteral("Use 'brew install uname' to install."));
    EXPECT_FALSE(service.isPresent());
    EXPECT_EQ(failure([&] { service.getCpuArchitecture(); }),
        QStringLiteral("CpuArchitectureService is not available."));
}

} // namespace
