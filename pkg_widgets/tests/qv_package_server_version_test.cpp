/*
 * Runs the version control against a scripted loopback server, with a hand-driven timer source in
 * place of the real delay. A test scripts the routes, builds the control with make() and calls
 * runToEnd(), which moves the timers and waits for the checked signal. What the control then shows
 * is compared with the server's answers and, in some tests, with its request log. The last test
 * stands apart and checks a table of addresses without a server.
 */
#include "qv_package_server_fixture.h"

#include <pkg_rate_limit/qv_timer_source.h>
#include <pkg_state_management/qv_provider.h>
#include <pkg_widgets/qv_package_server_version.h>
#include <pkg_widgets/qv_tooltip.h>
#include <pkg_widgets/qv_url_opener.h>

#include <QAbstractButton>

#include <gtest/gtest.h>

namespace qv {
namespace {

using test::PackageServer;
using test::Route;

// Names 0.0.16, one patch above the 0.0.15 that make() gives as the running build, so a check that
// reads it finds something newer to offer.
const QString kRecord = QStringLiteral(
    R"({"latest":{"pubspec":{"name":"korv_briefing","version":"0.0.16","description":"d"}}})");

class PackageServerVersionTest : public ::testing::Test
{
protected:
    // The opener outlives a test, and one test installs a lambda that refers to its own local
    // list; left in place, a later call would write to a list that is gone.
    void TearDown() override { QVUrlOpener::setOpener(nullptr); }

    // The control under a provided build version, checking against `baseUrl`.
    QVPackageServerVersion *make(const QString &baseUrl)
    {
        root = std::make_unique<QVProvider<QVBuildVersion>>(QVProviderOptions<QVBuildVersion> {
            .create =
                [](QWidget *) {
                    return std::make_shared<QVBuildVersion>(QStringLiteral("korv_briefing"),
                        QStringLiteral("Build 2026-09-29 - 04:21:08"),
                        QStringLiteral("Revision 49193"), QStringLiteral("Version 0.0.15"));
                },
            .disposeValue = false });
        // Child widgets inherit this locale, so the texts do not vary with the machine's settings.
        root->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        QVPackageServerVersion::Options options;
        options.timerSource = &timers;
        // The address is captured by value: callers pass a temporary, which is gone by the time
        // the delay has run out.
        options.checkOptions = [baseUrl](const QVBuildVersion &version) {
            QVPackageServerCheck::Options o;
            o.baseUrl = baseUrl;
            o.buildVersion = version;
            o.hostName = QStringLiteral("host");
            o.operatingSystem = QStringLiteral("linux");
            return o;
        };
        return new QVPackageServerVersion(options, root->child());
    }

    bool runToEnd(QVPackageServerVersion *control)
    {
        bool done = false;
        // Connected before the timers move, so a signal sent from within advance() is not missed.
        QObject::connect(control, &QVPackageServerVersion::checked, [&done] { done = true; });
        timers.advance(QVPackageServerVersion::kDelayMs);
        return test::waitUntil([&done] { return done; });
    }

    // Must stay above root: members are destroyed in reverse order, and the control under root
    // holds a pointer to this source.
    QVManualTimerSource timers;
    std::unique_ptr<QVProvider<QVBuildVersion>> root;
};

TEST_F(PackageServerVersionTest, AsksFiveSecondsAfterItIsCreatedAndShowsTheLink)
{
    PackageServer server({ { "GET", "/api/packages/", 200, kRecord },
        { "GET", "/api/installers/", 200, "{}" }, { "PUT", "/", 200, "" } });
    auto *control = make(server.baseUrl());
    // One step short of the delay: no check exists and nothing was sent. runToEnd() then adds a
    // whole delay, which carries the clock past the due time.
    timers.advance(QVPackageServerVersion::kDelayMs - 1);
    EXPECT_EQ(control->check(), nullptr);
    EXPECT_TRUE(server.requests().isEmpty());
    ASSERT_TRUE(runToEnd(control));
    EXPECT_EQ(server.requests().size(), 3);
    EXPECT_TRUE(control->showsLink());
    EXPECT_FALSE(control->showsError());

    QList<QUrl> opened;
    QVUrlOpener::setOpener([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    auto *link = control->findChild<QAbstractButton *>();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->accessibleName(), "Download 0.0.16");
    link->click();
    EXPECT_EQ(opened, QList<QUrl> { QUrl(server.baseUrl() + "/packages/korv_briefing") });
}

TEST_F(PackageServerVersionTest, ShowsTheErrorIconWhenTheServerCannotBeReached)
{
    // The signal has to come after a failed check too, otherwise runToEnd() would not return true
    // here.
    auto *control = make(PackageServer::closedBaseUrl());
    ASSERT_TRUE(runToEnd(control));
    EXPECT_TRUE(control->showsError());
    EXPECT_FALSE(control->showsLink());
    auto *tip = control->findChild<QVTooltip *>();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->message(), "Could not fetch version info");
}

TEST_F(PackageServerVersionTest, KeepsTheLinkWhenOnlyTheUsageRecordFails)
{
    PackageServer server({ { "GET", "/api/packages/", 200, kRecord },
        { "GET", "/api/installers/", 200, "{}" }, { "PUT", "/", 500, "" } });
    auto *control = make(server.baseUrl());
    ASSERT_TRUE(runToEnd(control));
    // The check as a whole counts as failed, yet the link stays, so failed() alone does not decide
    // which of the two is shown.
    EXPECT_TRUE(control->check()->failed());
    EXPECT_TRUE(control->showsLink());
    EXPECT_FALSE(control->showsError());
}

TEST_F(PackageServerVersionTest, AVersionTooLongToBeRealShowsTheErrorIconNotALink)
{
    // Seven characters plus kMaxTextLength of them, so seven over the limit. With 99.0.0 in front
    // it would pass for newer than 0.0.15, which leaves the length as the reason for no link.
    const QString version =
        QStringLiteral("99.0.0-") + QString(QVPackageServerCheck::kMaxTextLength, QLatin1Char('a'));
    PackageServer server(
        { { "GET", "/api/packages/", 200,
              QStringLiteral(R"({"latest":{"pubspec":{"name":"korv_briefing","version":"%1"}}})")
                  .arg(version) },
            { "GET", "/api/installers/", 200, "{}" }, { "PUT", "/", 200, "" } });
    auto *control = make(server.baseUrl());
    ASSERT_TRUE(runToEnd(control));
    EXPECT_TRUE(control->showsError());
    EXPECT_FALSE(control->showsLink());
    EXPECT_EQ(control->findChild<QAbstractButton *>(), nullptr);
}

TEST_F(PackageServerVersionTest, AControlGoneBeforeTheFiveSecondsAsksNothing)
{
    PackageServer server({ { "PUT", "/", 200, "" } });
    delete make(server.baseUrl());
    // Twice the delay, so a timer the deleted control had left behind would have come due.
    timers.advance(QVPackageServerVersion::kDelayMs * 2);
    test::drainAll();
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(QVUrlOpener, TakesOnlyAbsoluteWebAddressesAsWebAddresses)
{
    const struct
    {
        const char *url;
        bool web;
    } cases[] = {
        { "https://packages.example/packages/korv", true },
        { "http://127.0.0.1:8080/packages/x", true },
        { "HTTPS://packages.example", true },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "/packages/korv", false },
        { "mailto:a@b.example", false },
        { "https://", false },
    };

    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(QVUrlOpener::isWebAddress(QUrl(QString::fromLatin1(c.url))), c.web);
    }
}

} // namespace
} // namespace qv
