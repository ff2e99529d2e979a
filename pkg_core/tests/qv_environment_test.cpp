/*
 * Tests how settings are found in files and the environment, how build details are presented, and
 * how log records and Qt messages reach the debug printer. The lookup tests run in a temporary
 * folder tree and change process-wide state: the working folder and environment variables. The
 * logging tests share the global printer and root level, so each one that installs a printer
 * removes it before its local list goes out of scope.
 */
#include <pkg_core/qv_build_version.h>
#include <pkg_core/qv_environment.h>
#include <pkg_core/qv_exceptions.h>
#include <pkg_core/qv_logging_setup.h>

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include <gtest/gtest.h>

#include <test_support/qv_env_guard.h>
#include <test_support/qv_file_io.h>
#include <test_support/qv_test_support.h>
#include <thread>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// A folder tree a/b/c in a temporary folder, with the working folder in a/b/c.
class StringFromEnvironmentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(m_root.path()).mkpath(s("a/b/c")));
        // The old working folder must be noted before the switch, as TearDown returns to it. That
        // happens while m_root still exists, so the process has left the tree before the member is
        // destroyed.
        m_old = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_root.file(s("a/b/c"))));
    }

    void TearDown() override { QDir::setCurrent(m_old); }

    // Tests call this several times for one folder and count on the new content replacing the old.
    void write(const char *folder, const char *content)
    {
        qv::test::writeFile(m_root.file(s(folder) + s("/app_qv.env")), content);
    }

    static QString lookUp() { return qv::stringFromEnvironment(s("app_qv.env")); }

    qv::test::EnvGuard m_env { "PUBLISH_TO" };
    qv::test::TempDir m_root;
    QString m_old;
};

// The search starts in a/b/c and climbs: the file in a is found from two levels below, until one
// in the working folder takes precedence. The second file also covers comments, "export" and
// double quotes.
TEST_F(StringFromEnvironmentTest, NearestFileWins)
{
    write("a", "PUBLISH_TO=https://a.example");
    EXPECT_EQ(lookUp(), s("https://a.example"));
    write("a/b/c", "# comment\nexport PUBLISH_TO=\"https://c.example/base\"\n");
    EXPECT_EQ(lookUp(), s("https://c.example/base"));
}

// The environment is consulted only once a file has been found; with none, even a valid variable
// is passed over. settingFromEnvironment differs here, as a later test shows.
TEST_F(StringFromEnvironmentTest, WithoutFileOnlyTheBuildCounts)
{
    qputenv("PUBLISH_TO", "https://env.example");
    EXPECT_EQ(lookUp(), qv::buildTimePublishTo());
}

TEST_F(StringFromEnvironmentTest, FileLinesOverEnvironment)
{
    qputenv("PUBLISH_TO", "https://env.example");
    write("a", "OTHER=1\n");
    EXPECT_EQ(lookUp(), s("https://env.example"));
    write("a", "PUBLISH_TO=\n");
    EXPECT_EQ(lookUp(), qv::buildTimePublishTo()); // set empty in the file hides the environment
    // The carriage returns must not end up in the value, and the blank line must not stop the
    // reading.
    write("a", "OTHER=1\r\n\r\nPUBLISH_TO=http://file.example:8080\r\n");
    EXPECT_EQ(lookUp(), s("http://file.example:8080"));
    // With the key in neither the file nor the environment, the build's value is the last resort.
    qunsetenv("PUBLISH_TO");
    write("a", "OTHER=1\n");
    EXPECT_EQ(lookUp(), qv::buildTimePublishTo());
}

TEST_F(StringFromEnvironmentTest, JsonObject)
{
    write("a", "  {\"PUBLISH_TO\": \"https://json.example\"}\n");
    EXPECT_EQ(lookUp(), s("https://json.example"));
    // An object without the key falls through to the lines over the environment.
    qputenv("PUBLISH_TO", "https://env.example");
    write("a", "{\"OTHER\": 1}");
    EXPECT_EQ(lookUp(), s("https://env.example"));
    // Malformed JSON throws instead of falling back, unlike an object that merely lacks the key.
    write("a", "{\"PUBLISH_TO\": }");
    EXPECT_THROW(lookUp(), qv::FormatException);
}

// Each refused value is tried by itself, as a file line, as JSON and as an environment variable.
// The list covers other schemes, relative paths, a missing scheme, an empty host and a blank in
// the host.
TEST_F(StringFromEnvironmentTest, OnlyAbsoluteHttpAddressesAreTaken)
{
    static const char *const kRefused[] = { "file:///etc/passwd", "javascript:alert(1)",
        "ftp://host.example", "/api", "host.example", "http://", "https:///path",
        "http://exa mple.com" };
    for (const char *value : kRefused) {
        SCOPED_TRACE(value);
        EXPECT_FALSE(qv::isAcceptedPublishTo(s(value)));
        // Refused in the file: as if the file did not set it, so the environment counts.
        qputenv("PUBLISH_TO", "https://env.example");
        write("a", (std::string("PUBLISH_TO=") + value).c_str());
        EXPECT_EQ(lookUp(), s("https://env.example"));
        write("a", (std::string("{\"PUBLISH_TO\": \"") + value + "\"}").c_str());
        EXPECT_EQ(lookUp(), s("https://env.example"));
        // Refused in the environment: the build's value.
        qputenv("PUBLISH_TO", value);
        write("a", "OTHER=1");
        EXPECT_EQ(lookUp(), qv::buildTimePublishTo());
    }
    // The build's value is the final fallback, so it has to pass the same check.
    EXPECT_TRUE(qv::isAcceptedPublishTo(qv::buildTimePublishTo()));
    EXPECT_TRUE(qv::isAcceptedPublishTo(s("https://packages.example:8443/base")));
}

// Files are added ever closer to the working folder, so each step must override the one before
// without deleting anything.
TEST_F(StringFromEnvironmentTest, AnySettingFromTheEnvironmentOrTheFile)
{
    qv::test::EnvGuard relay { "QV_MAIL_RELAY" };
    const auto setting = [] {
        return qv::settingFromEnvironment(s("app_qv.env"), s("QV_MAIL_RELAY"))
            .value_or(s("<none>"));
    };
    qunsetenv("QV_MAIL_RELAY");
    EXPECT_EQ(setting(), s("<none>"));
    qputenv("QV_MAIL_RELAY", "env.relay");
    EXPECT_EQ(setting(), s("env.relay")); // no file: the environment counts
    write("a", "OTHER=1\n");
    EXPECT_EQ(setting(), s("env.relay"));
    write("a/b", "QV_MAIL_RELAY='file.relay'\n");
    EXPECT_EQ(setting(), s("file.relay"));
    write("a/b/c", "{\"QV_MAIL_RELAY\": \"json.relay\"}");
    EXPECT_EQ(setting(), s("json.relay"));
    // The environment still holds "env.relay" here: an empty entry in the nearest file hides both
    // it and the file in a/b, and the result is no value.
    write("a/b/c", "QV_MAIL_RELAY=\n");
    EXPECT_EQ(setting(), s("<none>"));
}

TEST(QVBuildVersion, FallbackAndVersionNumber)
{
    const auto fallback = qv::QVBuildVersion::fallback();
    EXPECT_EQ(fallback.packageName(), s("unknown"));
    EXPECT_EQ(fallback.build(), s("Build 1970-01-01 - 00:00:00"));
    EXPECT_EQ(fallback.revision(), s("Revision 0"));
    EXPECT_EQ(fallback.versionNumber(), s("0.0.0"));
    const qv::QVBuildVersion app(s("korv_briefing_to_vyr_briefing"),
        s("Build 2026-09-29 - 04:21:08"), s("Revision 49193"), s("Version 0.0.15"));
    // Only the number remains of "Version 0.0.15"; the leading word is dropped.
    EXPECT_EQ(app.versionNumber(), s("0.0.15"));
}

// Three records go in and one comes out: QVLogViewer is kept out even at severe, and info lies
// below the root level. A second configureLogging that hooked in again would print the warning
// twice.
TEST(QVLoggingSetup, RecordsReachDebugPrinterExceptLogViewer)
{
    QStringList printed;
    qv::setDebugPrinter([&](const QString &line) { printed << line; });
    qv::configureLogging();
    qv::configureLogging(); // once only
    qv::QVLogger::get(s("QVPaths")).warning(s("w"));
    qv::QVLogger::get(s("QVLogViewer")).severe(s("hidden"));
    qv::QVLogger::get(s("Colors")).info(s("below root level"));
    qv::setDebugPrinter(nullptr);
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(printed[0].startsWith(s("WARNING: ")));
    EXPECT_TRUE(printed[0].endsWith(s(": QVPaths:w")));
    // The time varies, so only its width is checked, against a sample line of the same layout.
    EXPECT_EQ(printed[0].size(), QString(s("WARNING: 2026-09-29 04:21:08.123: QVPaths:w")).size());
}

TEST(QVLoggingSetup, QtsOwnMessagesBecomeRecordsOfTheirCategory)
{
    QStringList printed;
    qv::setDebugPrinter([&](const QString &line) { printed << line; });
    qv::configureLogging();
    const QLoggingCategory category("qv.test.messages");
    qCDebug(category, "debug");
    qCInfo(category, "info");
    qCWarning(category, "warning");
    qCCritical(category, "critical");
    qWarning("plain");
    // The join makes sure the thread's message has arrived before the list is read.
    std::thread([&] { qCWarning(category, "from a thread"); }).join();
    // Debug and info lie below the root level; lowered, they show with their own levels.
    qv::QVLogging::setRootLevel(qv::QVLevel::All);
    qCDebug(category, "debug");
    qCInfo(category, "info");
    // Puts back the level at which info stays hidden, which the test above depends on, whatever
    // order they run in.
    qv::QVLogging::setRootLevel(qv::QVLevel::Warning);
    qv::setDebugPrinter(nullptr);

    QStringList got;
    // "WARNING: 2026-09-29 04:21:08.123: default:plain" becomes "WARNING default:plain". The
    // colons within the time have no blank after them, so they do not split the line.
    for (const QString &line : printed) {
        // Level, then the logger and the message after the time.
        got << line.section(QLatin1Char(':'), 0, 0) + QLatin1Char(' ')
                + line.section(QStringLiteral(": "), 2);
    }
    // The first debug and info messages are missing here, as they came before the level was
    // lowered. Critical maps to SEVERE, debug to FINE, and a message without a category goes to
    // "default".
    EXPECT_EQ(got,
        (QStringList { s("WARNING qv.test.messages:warning"), s("SEVERE qv.test.messages:critical"),
            s("WARNING default:plain"), s("WARNING qv.test.messages:from a thread"),
            s("FINE qv.test.messages:debug"), s("INFO qv.test.messages:info") }));
}

TEST(QVLoggingSetupDeathTest, AFatalQtMessageIsLoggedAndStillEndsTheProcess)
{
    // This style runs the test binary afresh for the child instead of only forking, which matters
    // once other tests have started threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Logging is set up inside the statement because that is what the child process runs. The
    // pattern is matched against the child's standard error, with ".*" standing for the time.
    EXPECT_DEATH(
        {
            qv::configureLogging();
            qFatal("the end");
        },
        "SEVERE: .*: default:the end");
}

} // namespace
