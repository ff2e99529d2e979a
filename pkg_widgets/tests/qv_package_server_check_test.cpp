/*
 * Runs the package server check against a local test server and compares the requests it sends, in
 * order, with the link and failure state it ends in. A check first asks for the package record,
 * asks for the installer only if the release is newer than the running build, and sends the usage
 * record last. A package record that cannot be used ends it at once, whereas an installer look-up
 * without success merely costs the link. Each test starts the server first, since its address goes
 * into the options, and CheckRun then waits for the end while collecting debug output. The later
 * tests cover size and time limits, closed connections and the encoding of outside text in paths.
 */
#include "qv_package_server_fixture.h"

#include <pkg_core/qv_logger.h>
#include <pkg_widgets/qv_package_server_check.h>

#include <gtest/gtest.h>

namespace qv {
namespace {

using test::PackageServer;
using test::Route;

const QString kPackage = QStringLiteral("korv_briefing_to_vyr_briefing");
// The file name takes the release name with its underscores turned into dashes, then the version
// and "_all.deb".
const QString kDeb = QStringLiteral("korv-briefing-to-vyr-briefing_0.0.16_all.deb");
const QString kPackagePath = QStringLiteral("GET /api/packages/korv_briefing_to_vyr_briefing");
// Built from kDeb, so it has to stay below it: constants in one source file are initialised from
// top to bottom.
const QString kInstallerPath =
    QStringLiteral("GET /api/installers/korv_briefing_to_vyr_briefing/versions/0.0.16/") + kDeb;
// Carries the running version, 0.0.15, and not the newer one on offer, followed by user, host and
// operating system.
const QString kUsagePath =
    QStringLiteral("PUT /api/record/korv_briefing_to_vyr_briefing/0.0.15/anna/mac-1/linux");

// Puts the manifest under latest.pubspec. The version beside it is "x", which is no version at
// all, so a case that offers 0.0.16 proves that the number was read from the manifest.
QString record(const QString &manifest)
{
    return QStringLiteral(R"({"name":"korv_briefing_to_vyr_briefing","latest":{"version":"x",)"
                          R"("pubspec":%1}})")
        .arg(manifest);
}

// Blanks enough to take a valid answer past the size limit.
constexpr qint64 kTooLarge = QVPackageServerCheck::kMaxAnswerBytes + 1;
// A stream far past the limit: it is refused long before its end.
constexpr qint64 kLarge = qint64(64) << 20;

// One patch step above the 0.0.15 that options() reports as running, so it counts as newer.
const QString kNewer = record(QStringLiteral(
    R"({"name":"korv_briefing_to_vyr_briefing","version":"0.0.16","description":"KORV tool"})"));

// The names, installer type and system are fixed, so the expected paths are the same on whatever
// machine runs the tests. Tests change single fields of the result afterwards.
QVPackageServerCheck::Options options(const QString &baseUrl)
{
    QVPackageServerCheck::Options o;
    o.baseUrl = baseUrl;
    // The version text keeps its "Version " prefix here, while the request paths hold only the
    // number.
    o.buildVersion = QVBuildVersion(kPackage, QStringLiteral("Build 2026-09-29 - 04:21:08"),
        QStringLiteral("Revision 49193"), QStringLiteral("Version 0.0.15"));
    o.userName = QStringLiteral("anna");
    o.hostName = QStringLiteral("mac-1");
    o.installerType = InstallerType::deb;
    o.operatingSystem = QStringLiteral("linux");
    o.transferTimeoutMs = 5000;
    return o;
}

// Runs one check to its end and collects the debug output it wrote.
struct CheckRun
{
    // The work is done in the constructor, so the object is ready to inspect once declared. A
    // check that does not finish in time is recorded as a failure without stopping the test.
    explicit CheckRun(QVPackageServerCheck::Options o)
        : check(std::move(o))
    {
        // The printer is set for the whole process and captures this object, so it is removed
        // before the constructor ends. Output written after that point is not collected.
        setDebugPrinter([this](const QString &text) { debug << text; });
        check.start();
        EXPECT_TRUE(test::waitUntil([this] { return check.isFinished(); }));
        setDebugPrinter(nullptr);
    }

    // Declared before the check, so it is built first and destroyed last.
    QStringList debug;
    QVPackageServerCheck check;
};

// One server set-up with the outcome it must lead to. A route answers the paths that begin with
// its own, so "/api/packages/" serves any package name.
struct Case
{
    const char *name;
    QList<Route> routes;
    // The full list in order of arrival; an extra, missing or swapped request fails the case.
    QStringList requests;
    bool failed;
    // Empty means that no link is offered, which is not by itself a failure.
    QString downloadText;
};

TEST(QVPackageServerCheck, FollowsTheServersAnswersAndSendsTheUsageRecordLast)
{
    const Route usage { "PUT", "/api/record/", 200, "" };
    const Route newer { "GET", "/api/packages/", 200, kNewer };
    // For the installer look-up a success status is enough unless the body is wrong: 204 with no
    // body gives the link, while 200 with a list does not.
    const Case cases[] = {
        { "newer release with an installer",
            { newer, { "GET", "/api/installers/", 200, "{\"url\":\"x\"}" }, usage },
            { kPackagePath, kInstallerPath, kUsagePath }, false, "Download 0.0.16" },
        { "installer look-up answers another success status",
            { newer, { "GET", "/api/installers/", 204, "" }, usage },
            { kPackagePath, kInstallerPath, kUsagePath }, false, "Download 0.0.16" },
        { "installer look-up answers something other than an object",
            { newer, { "GET", "/api/installers/", 200, "[]" }, usage },
            { kPackagePath, kInstallerPath, kUsagePath }, false, "" },
        { "installer not found", { newer, { "GET", "/api/installers/", 404, "{}" }, usage },
            { kPackagePath, kInstallerPath, kUsagePath }, false, "" },
        { "installer look-up fails", { newer, { "GET", "/api/installers/", 500, "oops" }, usage },
            { kPackagePath, kInstallerPath, kUsagePath }, false, "" },
        { "installer answer larger than any real one",
            { newer, { "GET", "/api/installers/", 200, "{}", false, kTooLarge }, usage },
            { kPackagePath, kInstallerPath, kUsagePath }, false, "" },
        { "same version",
            { { "GET", "/api/packages/", 200, record(R"({"version":"0.0.15"})") }, usage },
            { kPackagePath, kUsagePath }, false, "" },
        { "older version",
            { { "GET", "/api/packages/", 200, record(R"({"version":"0.0.9"})") }, usage },
            { kPackagePath, kUsagePath }, false, "" },
        { "no latest", { { "GET", "/api/packages/", 200, R"({"name":"korv"})" }, usage },
            { kPackagePath, kUsagePath }, false, "" },
        { "latest without a release manifest",
            { { "GET", "/api/packages/", 200, R"({"latest":{"version":"0.0.16"}})" }, usage },
            { kPackagePath, kUsagePath }, false, "" },
        { "release manifest without a version",
            { { "GET", "/api/packages/", 200,
                  record(R"({"name":"korv_briefing_to_vyr_briefing"})") },
                usage },
            { kPackagePath, kUsagePath }, false, "" },
        { "release manifest with a null version",
            { { "GET", "/api/packages/", 200, record(R"({"version":null})") }, usage },
            { kPackagePath, kUsagePath }, false, "" },
        { "record is not an object", { { "GET", "/api/packages/", 200, "[1,2]" }, usage },
            { kPackagePath, kUsagePath }, false, "" },
        { "package request answers another success status",
            { { "GET", "/api/packages/", 204, "" }, usage }, { kPackagePath, kUsagePath }, false,
            "" },
        { "package request fails", { { "GET", "/api/packages/", 500, "{}" }, usage },
            { kPackagePath }, true, "" },
        { "package not found", { usage }, { kPackagePath }, true, "" },
        { "unparsable version",
            { { "GET", "/api/packages/", 200, record(R"({"version":"0.0.16.1"})") }, usage },
            { kPackagePath }, true, "" },
        { "latest is not an object",
            { { "GET", "/api/packages/", 200, R"({"latest":"0.0.16"})" }, usage }, { kPackagePath },
            true, "" },
        { "record is not JSON", { { "GET", "/api/packages/", 200, "<html>" }, usage },
            { kPackagePath }, true, "" },
        // A text that would add keys to a manifest written out as YAML stays one field.
        { "description holding a colon and a line break",
            { { "GET", "/api/packages/", 200,
                  record(
                      QStringLiteral(R"({"name":"korv_briefing_to_vyr_briefing",)"
                                     R"("version":"0.0.16",)"
                                     R"("description":"KORV: tool\nversion: 9.9.9\nname: x"})")) },
                { "GET", "/api/installers/", 200, "{}" }, usage },
            { kPackagePath, kInstallerPath, kUsagePath }, false, "Download 0.0.16" },
        { "usage record fails after the link",
            { newer, { "GET", "/api/installers/", 200, "{}" }, { "PUT", "/", 500, "" } },
            { kPackagePath, kInstallerPath, kUsagePath }, true, "Download 0.0.16" },
    };
    // These routes need fields set by name, so they are made from copies and their cases are
    // appended to the table.
    Route chunked = newer;
    chunked.chunked = true;
    Route moved { "GET", "/api/packages/", 302, "" };
    // A path without a host, which the client has to resolve against the server it asked.
    moved.location = QStringLiteral("/moved/record");
    QList<Case> all(std::begin(cases), std::end(cases));
    all.append(
        { "record sent in chunks", { chunked, { "GET", "/api/installers/", 200, "{}" }, usage },
            { kPackagePath, kInstallerPath, kUsagePath }, false, "Download 0.0.16" });
    // A GET follows a redirect, as the usual HTTP clients do.
    all.append({ "record moved elsewhere on the server",
        { moved, { "GET", "/moved/", 200, kNewer }, { "GET", "/api/installers/", 200, "{}" },
            usage },
        { kPackagePath, QStringLiteral("GET /moved/record"), kInstallerPath, kUsagePath }, false,
        "Download 0.0.16" });
    for (const Case &c : all) {
        SCOPED_TRACE(c.name);
        // Every case gets its own server, so the request list starts empty. It is declared before
        // the run and therefore outlives the check that talks to it.
        PackageServer server(c.routes);
        CheckRun run(options(server.baseUrl()));
        EXPECT_EQ(server.requests(), c.requests);
        EXPECT_EQ(run.check.failed(), c.failed);
        // A failed check has to leave a trace in the debug output, since the link alone cannot
        // tell failure from "nothing newer".
        if (c.failed) {
            EXPECT_FALSE(run.debug.isEmpty());
        }
        EXPECT_EQ(run.check.downloadText(), c.downloadText);
        // The address leads to the package's page and is made from the base address and the
        // package name. The "url" value in the installer answer plays no part in it.
        EXPECT_EQ(run.check.downloadUrl(),
            c.downloadText.isEmpty() ? QString() : server.baseUrl() + "/packages/" + kPackage);
    }
}

// Answers that would hold the window or the request without end, or show a link no release
// could have, end the check as failed: no link, and nothing asked after the package record.
TEST(QVPackageServerCheck, RefusesAnswersTooLargeTooSlowOrTooLongToBeReal)
{
    // One character past the limit, the shortest text that has to be refused.
    const QString tooLong(QVPackageServerCheck::kMaxTextLength + 1, QLatin1Char('x'));
    // 99.0.0 would otherwise count as newer, so only the length of the suffix can be the reason
    // for refusing it.
    const QString newerTooLong = record(QStringLiteral(R"({"version":"99.0.0-%1"})").arg(tooLong));
    const QString nameTooLong =
        record(QStringLiteral(R"({"name":"%1","version":"0.0.16"})").arg(tooLong));

    struct Refused
    {
        const char *name;
        Route package;
        // Must occur in the debug output, so that a case cannot pass by failing for some other
        // reason.
        const char *why;
        // Long enough to stay out of the way; only the dripping record sets a shorter one, 1000.
        int deadlineMs = 30000;
    };

    // kTooLarge adds the limit plus one in blanks to a valid record, so the size alone is at
    // fault. The 2 GB row announces 2147483648 bytes; the shift is done in qint64 because that
    // number does not fit an int.
    const Refused cases[] = {
        { "a record larger than any real one, but valid JSON",
            { "GET", "/api/packages/", 200, kNewer, false, kTooLarge }, "larger than" },
        { "a record announced as 2 GB",
            { "GET", "/api/packages/", 200, kNewer, false, kLarge, qint64(1) << 31 },
            "larger than" },
        { "a record of no announced length",
            { "GET", "/api/packages/", 200, kNewer, false, kLarge, -1 }, "larger than" },
        // Never silent for long, so the silence limit never ends it.
        { "a record that drips one byte at a time without end",
            { "GET", "/api/packages/", 200, kNewer, false, -1, -1, 20 }, "took longer than", 1000 },
        { "a version too long to be real", { "GET", "/api/packages/", 200, newerTooLong },
            "too long" },
        { "a release name too long to be real", { "GET", "/api/packages/", 200, nameTooLong },
            "too long" },
    };
    for (const Refused &c : cases) {
        SCOPED_TRACE(c.name);
        // The later requests have working routes, so their absence from the list below is the
        // check's own decision.
        PackageServer server({ c.package, { "GET", "/api/installers/", 200, "{}" },
            { "PUT", "/api/record/", 200, "" } });
        auto o = options(server.baseUrl());
        o.requestDeadlineMs = c.deadlineMs;
        CheckRun run(o);
        // Fatal, because the results mean nothing for a check that is still running.
        ASSERT_TRUE(run.check.isFinished());
        EXPECT_TRUE(run.check.failed());
        EXPECT_TRUE(run.check.downloadText().isEmpty());
        EXPECT_EQ(server.requests(), QStringList { kPackagePath });
        // On a mismatch only the first 300 characters are shown, which keeps the message readable.
        EXPECT_TRUE(run.debug.join(QLatin1Char('\n')).contains(QLatin1String(c.why)))
            << run.debug.join(QLatin1Char('\n')).left(300).toStdString();
    }
}

// Whatever limit ends a request, its connection is closed at once: a server that goes on
// sending (or waiting) is not read on, nor its data kept, for the rest of the window's life.
TEST(QVPackageServerCheck, ClosesTheConnectionOfEveryRequestItGivesUp)
{
    Route endlessHead { "GET", "/api/packages/", 200, "" };
    endlessHead.endlessHeaders = true;

    // Both time limits default to 60000, so each row is ended by the one limit it is about: the
    // silence row lowers the first to 300, the deadline row the second.
    struct Limit
    {
        const char *name;
        Route package;
        const char *why;
        int silenceMs = 60000;
        int deadlineMs = 60000;
    };

    const Limit limits[] = {
        { "header lines without end", endlessHead, "head is longer than" },
        { "silence", { "GET", "/api/packages/", 200, "", true }, "silent for", 300 },
        { "the deadline", { "GET", "/api/packages/", 200, kNewer, false, -1, -1, 20 },
            "took longer than", 60000, 300 },
        { "a body without end", { "GET", "/api/packages/", 200, kNewer, false, kLarge, -1 },
            "larger than" },
        { "a failure status with a body without end",
            { "GET", "/api/packages/", 500, "{}", false, kLarge, -1 }, "answered 500" },
    };
    for (const Limit &limit : limits) {
        SCOPED_TRACE(limit.name);
        // The usage route is there to show that a check which has given up does not go on to use
        // it.
        PackageServer server({ limit.package, { "PUT", "/api/record/", 200, "" } });
        auto o = options(server.baseUrl());
        o.transferTimeoutMs = limit.silenceMs;
        o.requestDeadlineMs = limit.deadlineMs;
        CheckRun run(o);
        EXPECT_TRUE(run.check.failed());
        EXPECT_TRUE(run.debug.join(QLatin1Char('\n')).contains(QLatin1String(limit.why)))
            << run.debug.join(QLatin1Char('\n')).left(300).toStdString();
        // The stand-in sees the connection closed while the check object still stands.
        EXPECT_TRUE(test::waitUntil([&] { return !server.closed().isEmpty(); }));
        // Exactly one connection was opened and closed, the one for the package record.
        EXPECT_EQ(server.closed(), QStringList { kPackagePath });
        EXPECT_EQ(server.requests(), QStringList { kPackagePath });
    }
}

TEST(QVPackageServerCheck, FailsWhenNothingListens)
{
    // Nothing accepts connections at this address, so the request fails without any HTTP status.
    CheckRun run(options(PackageServer::closedBaseUrl()));
    EXPECT_TRUE(run.check.failed());
    EXPECT_TRUE(run.check.downloadText().isEmpty());
    // One failure gives one line of output, and the next check reads that line, so this one is
    // fatal.
    ASSERT_EQ(run.debug.size(), 1);
    EXPECT_TRUE(run.debug.first().contains("got no answer")) << run.debug.first().toStdString();
}

TEST(QVPackageServerCheck, GivesUpOnAServerThatNeverAnswers)
{
    PackageServer server({ { "GET", "/api/packages/", 200, "", true } });
    auto o = options(server.baseUrl());
    // Replaces the 5000 from options() so that the silent server is given up on quickly.
    o.transferTimeoutMs = 200;
    CheckRun run(o);
    EXPECT_TRUE(run.check.failed());
    EXPECT_EQ(server.requests(), QStringList { kPackagePath });
}

// Each text must fill exactly one segment. A slash becomes %2F, since it would otherwise start a
// new segment, and ü becomes its two UTF-8 bytes, %C3%BC. Empty text, "." and ".." become "--",
// because an empty segment or a dot segment can vanish or climb when a path is normalised. Three
// dots have no such meaning and stay.
TEST(QVPackageServerCheck, KeepsEveryOutsideTextInsideItsOwnPathSegment)
{
    struct Names
    {
        const char *user;
        const char *host;
        QString expected;
    };

    const Names names[] = {
        { "a/b c", "mac 1",
            "PUT /api/record/korv_briefing_to_vyr_briefing/0.0.15/a%2Fb%20c/mac%201/linux" },
        { "..", ".", "PUT /api/record/korv_briefing_to_vyr_briefing/0.0.15/--/--/linux" },
        { "", "h?x#y", "PUT /api/record/korv_briefing_to_vyr_briefing/0.0.15/--/h%3Fx%23y/linux" },
        { "jürgen", "...",
            "PUT /api/record/korv_briefing_to_vyr_briefing/0.0.15/j%C3%BCrgen/.../linux" },
    };
    for (const Names &n : names) {
        SCOPED_TRACE(n.user);
        // 204 for the package record means no newer release, so the check goes straight on to the
        // usage record.
        PackageServer server({ { "GET", "/api/packages/", 204, "" }, { "PUT", "/", 200, "" } });
        auto o = options(server.baseUrl());
        o.userName = QString::fromUtf8(n.user);
        o.hostName = QString::fromUtf8(n.host);
        CheckRun run(o);
        EXPECT_FALSE(run.check.failed());
        EXPECT_EQ(server.requests(), (QStringList { kPackagePath, n.expected }));
    }
}

// The running package's name forms the directory part of the paths, while the file name comes from
// the release manifest, here "a b". In "../x y" the dots may stay, because the encoded slash keeps
// them from being a segment of their own.
TEST(QVPackageServerCheck, EncodesThePackageNameAndTheInstallerFileToo)
{
    PackageServer server(
        { { "GET", "/api/packages/", 200, record(R"({"name":"a b","version":"1.0.0"})") },
            { "GET", "/api/installers/", 200, "{}" }, { "PUT", "/", 200, "" } });
    // The base address ends in a slash here, yet neither the requests nor the link may contain a
    // double one.
    auto o = options(server.baseUrl() + "/");
    o.buildVersion = QVBuildVersion(
        QStringLiteral("../x y"), QString(), QString(), QStringLiteral("Version 0.0.15"));
    CheckRun run(o);
    EXPECT_EQ(server.requests(),
        (QStringList { "GET /api/packages/..%2Fx%20y",
            "GET /api/installers/..%2Fx%20y/versions/1.0.0/a%20b_1.0.0_all.deb",
            "PUT /api/record/..%2Fx%20y/0.0.15/anna/mac-1/linux" }));
    EXPECT_EQ(run.check.downloadUrl(), server.baseUrl() + "/packages/..%2Fx%20y");
}

// Looks at the options made from the running process instead of the fixed ones above, so user name
// and timeout are only checked for being usable.
TEST(QVPackageServerCheck, ProcessOptionsNameThisPlatform)
{
    const auto o = QVPackageServerCheck::processOptions(QVBuildVersion::fallback());
#if defined(Q_OS_LINUX)
    EXPECT_EQ(o.installerType, InstallerType::deb);
    EXPECT_EQ(o.operatingSystem, "linux");
#else
    EXPECT_EQ(o.operatingSystem, "macos");
#endif
    EXPECT_FALSE(o.userName.isEmpty());
    EXPECT_GT(o.transferTimeoutMs, 0);
}

} // namespace
} // namespace qv
