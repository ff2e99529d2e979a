#include <pkg_core/qv_process_runner.h>

#include <QFile>

#include <gtest/gtest.h>

#include <test_support/qv_test_support.h>

namespace {

TEST(QVQProcessRunner, PassesArgumentsUnchangedWithoutAShell)
{
    qv::QVQProcessRunner runner;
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
    EXPECT_FALSE(result.started);
    EXPECT_FALSE(result.errorText.isEmpty());
}

TEST(QVQProcessRunner, TimeoutKillsTheProgram)
{
    qv::QVQProcessRunner runner;
    const auto result = runner.run(QStringLiteral("/bin/sleep"), { QStringLiteral("10") }, {}, 200);
    EXPECT_TRUE(result.timedOut);
}

} // namespace
