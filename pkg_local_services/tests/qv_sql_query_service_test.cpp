/*
 * Runs SqlQueryService against a fake "mono" shell script and an empty program file, so start,
 * stop and presence checks can be followed through real processes. The script reports back through
 * files named after its own path, and the service's two-second waits land in a queue that each
 * test empties by hand. A test therefore first waits for the output, file or process end it needs,
 * then ends the wait and checks the answer. The last test checks the folder search and the port
 * values without a service.
 */
#include "qv_fake_programs.h"

#include <pkg_local_services/qv_local_service_not_present_exception.h>
#include <pkg_local_services/qv_sql_query_service.h>

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <deque>
#include <optional>

namespace {

using qv::LocalServiceNotPresentException;
using qv::SqlApplicationPorts;
using qv::SqlQueryService;
using qv::test::readLines;
using qv::test::waitUntil;
using qv::test::writeProgram;

// Waits that the test ends by hand, in place of the two-second timers.
struct ManualDelay
{
    // Waits in the order they were asked for; the front is the oldest and is the one fire() ends.
    std::deque<std::pair<int, std::function<void()>>> pending;

    // The returned function keeps a pointer to this object, so the object has to outlive the
    // service that holds it.
    SqlQueryService::Delay delay()
    {
        return [this](int ms, std::function<void()> then) {
            pending.emplace_back(ms, std::move(then));
        };
    }

    void fire()
    {
        // A fatal failure here leaves only fire(), not the test that called it.
        ASSERT_FALSE(pending.empty());
        auto [ms, then] = std::move(pending.front());
        // The entry leaves the queue before its callback runs, because the callback may queue
        // another wait, as a start that turns into a stop does.
        pending.pop_front();
        EXPECT_EQ(ms, 2000);
        then();
    }
};

// A fake runtime: records its arguments, prints `says`, then runs until it gets the terminate
// signal, which it notes in "<program>.terminated".
QString runtimeBody(const QString &says)
{
    // The shell runs a trap only once a foreground command has ended, but a signal interrupts
    // "wait" at once. Sleeping in the background and waiting for it thus lets the script answer
    // the terminate signal without first sitting out the second.
    return QStringLiteral("for a; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n"
                          "trap 'echo terminated > \"$0.terminated\"; exit 0' TERM\n")
        + says + QStringLiteral("\nwhile :; do sleep 1 & wait $!; done");
}

class SqlQueryServiceTest : public qv::test::FakeProgramsTest
{
protected:
    // A service whose program folder comes from the environment variable's stand-in.
    SqlQueryService &service()
    {
        // Built on first use, so a test can change the files on disk, reset m_service and get a
        // fresh service on the next call.
        if (!m_service) {
            // The folder is passed with a trailing slash, while the recorded arguments are
            // expected with single slashes only, so the joining of the path is tested too.
            m_service.emplace(SqlQueryService::Options { m_dir.file(QStringLiteral("app")),
                programFolder() + QLatin1Char('/'), m_delay.delay() });
        }
        return *m_service;
    }

    QString programFolder() const { return m_dir.file(QStringLiteral("querlink")); }

    QString installProgram()
    {
        QDir().mkpath(programFolder() + QStringLiteral("/bin/macos"));
        QFile program(programFolder() + QStringLiteral("/bin/macos/Querlink.exe"));
        // Opening for writing creates the file, and it stays empty because the fake runtime only
        // records its path. The check is non-fatal since a fatal one cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(program.open(QIODevice::WriteOnly));
        return program.fileName();
    }

    // Starts the program with `runtime` and answers what start handed back, after the first
    // output that contains `waitFor` (or at once when that is empty) and the two-second wait.
    void startWith(const QString &runtime, const QString &waitFor)
    {
        m_mono = writeProgram(fixed(), QStringLiteral("mono"), runtime);
        installProgram();
        ASSERT_TRUE(service().isPresent());
        // Clears the answer of an earlier round, which would otherwise pass for this start's
        // answer.
        m_answer.reset();
        service().start(SqlApplicationPorts::example, [this](qint64 pid) { m_answer = pid; });
        // The output has to be there before the wait is ended, or the service would judge the
        // start without the text under test.
        EXPECT_TRUE(waitUntil([&] { return service().output().contains(waitFor); }));
        m_delay.fire();
    }

    void TearDown() override
    {
        // The service goes first, before the base fixture begins its own teardown.
        m_service.reset();
        FakeProgramsTest::TearDown();
    }

    // Declared before m_service and so destroyed after it, as the service's delay function points
    // here.
    ManualDelay m_delay;
    std::optional<SqlQueryService> m_service;
    // Empty until start has answered; then the process id, or -1 for a failed start.
    std::optional<qint64> m_answer;
    // Path of the fake runtime, from which the names of its ".args", ".terminated" and ".quit"
    // files are made.
    QString m_mono;
};

TEST_F(SqlQueryServiceTest, StartsOnTheApplicationsPortAndStopsTheProgramItStarted)
{
    // The script's first argument is the program file and its second the port, hence $2.
    startWith(
        runtimeBody(QStringLiteral("echo 'Listening on port '$2")), QStringLiteral("Listening"));
    ASSERT_TRUE(m_answer.has_value());
    EXPECT_GT(*m_answer, 0);
    EXPECT_EQ(service().processId(), *m_answer);
    EXPECT_EQ(readLines(m_mono + QStringLiteral(".args")),
        (QStringList { programFolder() + QStringLiteral("/bin/macos/Querlink.exe"),
            QStringLiteral("10980") }));

    bool stopped = false;
    service().stop([&] { stopped = true; });
    // The id is already given up when stop returns, although its callback still has to wait.
    EXPECT_EQ(service().processId(), -1);
    // Only the script's trap writes this file, so it shows that the program got the terminate
    // signal and was not simply killed.
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(m_mono + QStringLiteral(".terminated")); }));
    EXPECT_FALSE(stopped);
    m_delay.fire();
    EXPECT_TRUE(stopped);
}

TEST_F(SqlQueryServiceTest, AProgramThatFindsItsPortTakenIsStoppedAndStartAnswersMinusOne)
{
    // The first on standard error, the second on standard output.
    const std::pair<const char *, const char *> cases[] = {
        { "Address already in use", " >&2" },
        { "Unhandled: System.Net.Sockets.SocketException", "" },
    };
    for (const auto &[says, stream] : cases) {
        SCOPED_TRACE(says);
        m_service.reset();
        // A file left by the previous round would satisfy the wait below at once. The path is
        // spelled out because m_mono is still empty in the first round.
        QFile::remove(m_dir.file(QStringLiteral("fixed/mono.terminated")));
        startWith(
            runtimeBody(
                QStringLiteral("echo '%1'%2").arg(QLatin1String(says), QLatin1String(stream))),
            QLatin1String(says));
        EXPECT_FALSE(m_answer.has_value()); // the stop's wait is still running
        EXPECT_TRUE(
            waitUntil([&] { return QFile::exists(m_mono + QStringLiteral(".terminated")); }));
        m_delay.fire();
        EXPECT_EQ(m_answer, std::optional<qint64>(-1));
        EXPECT_EQ(service().processId(), -1);
        // Fatal, so that a leftover wait is not fired in the next round in place of that round's
        // own.
        ASSERT_TRUE(m_delay.pending.empty());
    }
}

TEST_F(SqlQueryServiceTest, AProgramThatEndsWithinTheWaitDidNotStart)
{
    // Does not use startWith, which would end the wait without first making sure that the process
    // is gone.
    m_mono = writeProgram(
        fixed(), QStringLiteral("mono"), QStringLiteral("echo 'Cannot open assembly'; exit 3"));
    installProgram();
    ASSERT_TRUE(service().isPresent());
    service().start(SqlApplicationPorts::example, [this](qint64 pid) { m_answer = pid; });
    // The program ends before the wait is over.
    ASSERT_TRUE(waitUntil([&] { return service().processId() == -1; }));
    m_delay.fire();
    EXPECT_EQ(m_answer, std::optional<qint64>(-1));
    // With nothing left to stop, no second wait follows, unlike the case of the taken port.
    EXPECT_TRUE(m_delay.pending.empty());
}

TEST_F(SqlQueryServiceTest, StoppingAProgramThatEndedOnItsOwnWritesTheErrorLine)
{
    // The script runs until its ".quit" file exists, which lets the test choose the moment it ends
    // without a signal.
    startWith(QStringLiteral("echo ready\nwhile [ ! -e \"$0.quit\" ]; do sleep 0.1; done"),
        QStringLiteral("ready"));
    ASSERT_GT(m_answer.value_or(-1), 0);
    QFile quit(m_mono + QStringLiteral(".quit"));
    // Opening the file creates it, and that alone ends the script's loop.
    ASSERT_TRUE(quit.open(QIODevice::WriteOnly));
    ASSERT_TRUE(waitUntil([&] { return service().processId() == -1; }));

    captureLog();
    bool stopped = false;
    service().stop([&] { stopped = true; });
    // After a start, stop goes through its wait even though the program has already ended.
    m_delay.fire();
    EXPECT_TRUE(stopped);
    EXPECT_EQ(log().filter(QStringLiteral("SqlQueryService could not be killed...")).size(), 1);
}

TEST_F(SqlQueryServiceTest, OperationsNeedAPresentRuntimeAndProgram)
{
    auto failure = [&](const std::function<void()> &call) {
        try {
            call();
        } catch (const LocalServiceNotPresentException &e) {
            return e.message();
        }
        return QStringLiteral("<none>");
    };
    // A service that has not yet been asked whether it is present refuses to stop.
    EXPECT_EQ(
        failure([&] { service().stop(); }), QStringLiteral("SqlQueryService is not initialized."));
    // Order matters: the first check without a runtime raises, and the next one on the same
    // service just answers false.
    EXPECT_EQ(failure([&] { service().isPresent(); }),
        QStringLiteral("Go to 'https://www.mono-project.com/download/stable/' and follow the "
                       "directions to install the Mono .NET framework."));
    EXPECT_FALSE(service().isPresent());

    // The runtime without the socket program: absent, without raising.
    m_service.reset();
    writeProgram(fixed(), QStringLiteral("mono"), QString());
    EXPECT_FALSE(service().isPresent());
    EXPECT_EQ(failure([&] { service().start(SqlApplicationPorts::example, {}); }),
        QStringLiteral("SqlQueryService is not available."));

    // Both present: stop without a start does nothing and finishes at once.
    m_service.reset();
    installProgram();
    EXPECT_TRUE(service().isPresent());
    bool stopped = false;
    service().stop([&] { stopped = true; });
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(m_delay.pending.empty());
}

TEST(SqlQueryServiceFolders, FindsTheProgramFolderOnlyInAbsoluteFolders)
{
    qv::test::TempDir dir;
    const QString exe = dir.file(QStringLiteral("bundle/Contents/MacOS"));
    const QString mac = dir.file(QStringLiteral(
        "bundle/Contents/MacOS/../Frameworks/App.framework/Resources/assets/packages/"
        "pkg_sql_socket_connection"));
    const QString windows = exe + QStringLiteral("/data/assets/packages/pkg_sql_socket_connection");
    // The folder has to exist for the ".." in the mac path to lead anywhere.
    QDir().mkpath(exe);

    EXPECT_EQ(SqlQueryService::findBinFolder(exe, std::nullopt), QString());
    EXPECT_EQ(SqlQueryService::findBinFolder(exe, QStringLiteral(".")), QString());
    EXPECT_EQ(SqlQueryService::findBinFolder(exe, QStringLiteral("relative/folder/")), QString());
    // The closing slash is dropped, and the test creates no such folder, so the answer does not
    // hang on its existence.
    EXPECT_EQ(SqlQueryService::findBinFolder(exe, QStringLiteral("/opt/querlink/")),
        QStringLiteral("/opt/querlink"));

    QDir().mkpath(mac);
    // An existing bundle folder wins over the given one, and its path comes back with the ".."
    // still in it.
    EXPECT_EQ(SqlQueryService::findBinFolder(exe, QStringLiteral("/opt/querlink")), mac);
    QDir().mkpath(windows);
    // Both bundle folders exist by now and this one is chosen; the extra slash must not end up
    // doubled in the result.
    EXPECT_EQ(SqlQueryService::findBinFolder(exe + QLatin1Char('/'), std::nullopt), windows);

    EXPECT_EQ(SqlApplicationPorts::example.port(), 10980);
    EXPECT_EQ(
        SqlApplicationPorts::example.toString(), QStringLiteral("SqlApplicationPorts.example"));
}

} // namespace
