
#include <korv_briefing_to_vyr_briefing/korv_briefing_to_vyr_briefing_app.h>
#include <pkg_core_ui/qv_preferences.h>
#include <pkg_local_services/qv_executable_lookup.h>
#include <pkg_widgets/qv_failed_application.h>
#include <test_support/qv_qstring_printer.h>
#include <test_support/qv_test_support.h>

#include <QLabel>

#include <gtest/gtest.h>

namespace qv {
namespace {

// The office suite is asked for once per process and the answer is kept, so this runs in a
// process of its own.
TEST(BriefingApplicationWithoutOfficeSuite, ShowsOnlyTheFailedScreenWithTheInstallHint)
{
    test::TempDir dir;
    QVPreferences::setLocation(dir.file(QStringLiteral("preferences.ini")));
    QVExecutableLookup::setSearchPaths(QVSearchPaths { dir.path(), dir.path(), dir.path() });
    std::unique_ptr<ShellWindow> window(startKorvBriefingToVyrBriefing());
    QVExecutableLookup::setSearchPaths(std::nullopt);
    test::drainAll();

    EXPECT_EQ(window->windowTitle(), QStringLiteral("KORV - briefing omzetten naar VYR briefing"));
    const auto *failed = window->findChild<QVFailedApplication *>();
    ASSERT_NE(failed, nullptr);
    // The message is the hints of the missing tools, one a line (shown as rich text).
    QString message = failed->messageLabel()->text();
    message.replace(QStringLiteral("<br>"), QStringLiteral("\n"));
    EXPECT_EQ(message.trimmed(),
        QStringLiteral("Use 'brew install --cask libreoffice' to install LibreOffice."));
    EXPECT_EQ(window->app(), nullptr);
    EXPECT_EQ(window->findChild<QWidget *>(QStringLiteral("briefingSelector")), nullptr);
}

} // namespace
} // namespace qv
