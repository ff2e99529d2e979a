/*
 * Real programs are started to check how their arguments, output, exit codes and failures are
 * reported. A call to run() blocks until its program ends, so the test of stopAll() puts it on a
 * second thread. Stopping is state shared by all runners: it ends running process groups and
 * refuses new programs until resume() is called.
 */
#include <pkg_core/qv_process_runner.h>
#include <test_support/qv_test_support.h>

#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

namespace {

TEST(QVQProcessRunner, PassesArgumentsUnchangedWithoutAShell)
{
    qv::QVQProcessRunner runner;
    // A shell would expand $HOME and run ls after the semicolon. Here echo prints both arguments
    // literally, joined by its own single space.
    const auto result = runner.run(
        QStringLiteral("/bin/echo"), { QStringLiteral("a b"), QStringLiteral("$HOME;ls") });
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.stdOut, QStringLiteral("a b $HOME;ls\n"));
}

TEST(QVQProcessRunner, ReportsExitCodeAndStandardError)
{
    qv::QVQProcessRunner runner;
    const auto result = runner.run(QStringLiteral("/bin/sh"),
        { QStringLiteral("-c"), QStringLiteral("echo oops >&2; exit 3") });
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.stdErr, QStringLiteral("oops\n"));
}

TEST(QVQProcessRunner, MissingProgramDoesNotStart)
{
    qv::QVQProcessRunner runner;
    const auto result = runner.run(QStringLiteral("/nonexistent/program"), {});
    // A program that cannot be started is reported in the result, with an explanation, not by an
    // exception.
    EXPECT_FALSE(result.started);
    EXPECT_FALSE(result.errorText.isEmpty());
}

// The application's exit, while a job on another thread waits for a program that started a child
// of its own.
TEST(QVQProcessRunner, StopAllEndsTheRunningGroupsAndStartsNoMoreUntilResumed)
{
    qv::test::TempDir dir;
    const QString pidFile = dir.file(QStringLiteral("child.pid"));
    qv::QVProcessResult stoppedRun;
    std::thread job([&] {
        qv::QVQProcessRunner runner;
        // The shell starts sleep in the background and writes its process id to a ".part" file,
        // which mv then renames. The final name therefore appears only when the id is complete.
        // The closing wait keeps the shell running, so run() stays blocked.
        stoppedRun = runner.run(QStringLiteral("/bin/sh"),
            { QStringLiteral("-c"),
                QStringLiteral("sleep 600 & echo $! > '%1.part'; /bin/mv '%1.part' '%1'; wait")
                    .arg(pidFile) });
    });
    ASSERT_TRUE(qv::test::waitUntil([&] { return QFile::exists(pidFile); }, 60000));
    ASSERT_EQ(qv::QVQProcessRunner::runningGroups().size(), 1u);
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const pid_t child = file.readAll().trimmed().toInt();
    ASSERT_GT(child, 0);

    qv::QVQProcessRunner::stopAll();
    // The other thread writes stoppedRun, so it may be read only after the join.
    job.join();
    EXPECT_TRUE(stoppedRun.started);
    EXPECT_TRUE(stoppedRun.stopped);
    EXPECT_FALSE(stoppedRun.timedOut);
    // Signal 0 sends nothing and only asks whether the process exists. The child may take a moment
    // to disappear, hence the wait.
    EXPECT_TRUE(qv::test::waitUntil([&] { return ::kill(child, 0) != 0; }));
    EXPECT_TRUE(qv::QVQProcessRunner::runningGroups().empty());

    qv::QVQProcessRunner runner;
    const auto refused = runner.run(QStringLiteral("/bin/echo"), { QStringLiteral("x") });
    EXPECT_FALSE(refused.started);
    EXPECT_TRUE(refused.stopped);

    // Without this, later tests in the same process would have their programs refused.
    qv::QVQProcessRunner::resume();
    const auto again = runner.run(QStringLiteral("/bin/echo"), { QStringLiteral("x") });
    EXPECT_TRUE(again.started);
    EXPECT_FALSE(again.stopped);
    EXPECT_EQ(again.stdOut, QStringLiteral("x\n"));
}

TEST(QVQProcessRunner, TimeoutKillsTheProgram)
{
    qv::QVQProcessRunner runner;
    // The limit of 200 milliseconds runs out long before the ten seconds of sleep.
    const auto result = runner.run(QStringLiteral("/bin/sleep"), { QStringLiteral("10") }, {}, 200);
    EXPECT_TRUE(result.timedOut);
}

} // namespace
