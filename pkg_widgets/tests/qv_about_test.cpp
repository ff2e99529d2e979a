/*
 * Tests the about button with its dialog and licences, the build version line, the package server
 * page and the page of a failed application. Footer supplies the themed window, the locale and, if
 * asked, a build version; the tests build their widgets under its host and read the resulting
 * texts, colours and links. Where a link would be opened, a recording function takes the place of
 * the process-wide opener and is removed at the end of the test.
 */
#include "qv_string_printers.h"

#include <pkg_colors/qv_color_extension.h>
#include <pkg_icons/qv_icon.h>
#include <pkg_state_management/qv_provider.h>
#include <pkg_themes/qv_theme_model.h>
#include <pkg_themes/qv_theme_scope.h>
#include <pkg_widgets/qv_about.h>
#include <pkg_widgets/qv_failed_application.h>
#include <pkg_widgets/qv_text.h>
#include <pkg_widgets/qv_tooltip.h>
#include <pkg_widgets/qv_url_opener.h>
#include <test_support/qv_test_support.h>

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace qv {
namespace {

const QString kTitle = QStringLiteral("KORV - briefing omzetten naar VYR briefing");

// A window with the light theme and, optionally, a provided build version.
struct Footer
{
    explicit Footer(
        bool provideVersion, QLocale locale = QLocale(QLocale::Dutch, QLocale::Netherlands))
    {
        window = std::make_unique<QVThemeScope>(themes.light(), themes.dark(), QVThemeMode::light);
        window->setLocale(locale);
        host = window.get();
        if (provideVersion) {
            auto *provider = new QVProvider<QVBuildVersion>(
                { .create =
                        [](QWidget *) {
                            return std::make_shared<QVBuildVersion>(QStringLiteral("korv_briefing"),
                                QStringLiteral("Build 2026-09-29 - 04:21:08"),
                                QStringLiteral("Revision 49193"), QStringLiteral("Version 0.0.15"));
                        },
                    .disposeValue = false },
                window.get());
            window->setChild(provider);
            // Widgets built under the provider's child have the provider among their ancestors.
            // Without a version the host stays the window itself, which is how the tests reach the
            // fallback values.
            host = provider->child();
        }
    }

    // Declared before the window, because members are destroyed in reverse order: the window and
    // the widgets in it go before the themes it was built from.
    QVThemeModel themes;
    std::unique_ptr<QVThemeScope> window;
    QWidget *host = nullptr;
};

// The texts are joined in the order in which findChildren returns them, so a comparison with the
// result checks their order as well as their wording.
QString textOf(QWidget *widget)
{
    QStringList texts;
    for (auto *text : widget->findChildren<QVText *>()) {
        texts << text->text();
    }
    return texts.join(QLatin1Char('|'));
}

TEST(QVAbout, TooltipNamesTheApplicationInTheLanguageOfTheLocale)
{
    const struct
    {
        QLocale locale;
        QString tooltip;
    } cases[] = {
        { QLocale(QLocale::Dutch, QLocale::Netherlands), "Over " + kTitle },
        { QLocale(QLocale::English, QLocale::UnitedStates), "About " + kTitle },
    };

    // Each pass has its own window, and the button is a child of its host, so both are gone before
    // the next locale is tried.
    for (const auto &c : cases) {
        Footer footer(true, c.locale);
        auto *about = new QVAbout(kTitle, footer.host);
        auto *tip = about->findChild<QVTooltip *>();
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->message(), c.tooltip);
    }
}

TEST(QVAbout, DialogShowsBuildRevisionAndTheBuildYear)
{
    // The year in the legal line has to come from the build date: a build of 2026-09-29 gives
    // 2026. Without a provided version the date falls back to 1970-01-01, and the year goes along
    // with it.
    const struct
    {
        bool provided;
        QString version;
        QString legal;
    } cases[] = {
        { true, "Build 2026-09-29 - 04:21:08, Revision 49193", "© 2026 " + kTitle },
        { false, "Build 1970-01-01 - 00:00:00, Revision 0", "© 1970 " + kTitle },
    };

    for (const auto &c : cases) {
        Footer footer(c.provided);
        auto *about = new QVAbout(kTitle, footer.host);
        // click() runs the button's handlers before it returns, so the dialog can be looked up
        // straight away.
        about->findChild<QAbstractButton *>()->click();
        auto *dialog = about->findChild<QVAboutDialog *>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(textOf(dialog), kTitle + "|" + c.version + "|" + c.legal);
        QVLicensePage *licences = dialog->openLicenses();
        const QList<QVLicenseRegistry::Entry> entries = QVLicenseRegistry::entries();
        QStringList packages;
        for (const auto &entry : entries) {
            packages << entry.package;
            EXPECT_FALSE(entry.text.isEmpty()) << entry.package.toStdString();
        }
        // Only these three are required by name; further packages may be registered, as long as
        // they bring a licence text.
        for (const char *name : { "Roboto Mono", "Material Icons", "Flags" }) {
            EXPECT_TRUE(packages.contains(QString::fromLatin1(name))) << name;
        }
        licences->close();
        dialog->close();
    }
}

TEST(QVBuildVersionText, JoinsBuildRevisionAndVersionWithBullets)
{
    Footer footer(true);
    auto *line = new QVBuildVersionText(footer.host);
    EXPECT_EQ(textOf(line), "Build 2026-09-29 - 04:21:08 • Revision 49193 • Version 0.0.15");
    EXPECT_NE(line->updateCheck(), nullptr);
}

TEST(QVPackageServerPage, OpensThePackagesPageAndFollowsTheThemesBrightness)
{
    QList<QUrl> opened;
    // Records the address and reports success, so the test starts no browser.
    QVUrlOpener::setOpener([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    Footer footer(false);
    auto *page = new QVPackageServerPage(footer.host);
    page->findChild<QAbstractButton *>()->click();
    ASSERT_EQ(opened.size(), 1);
    // The footer was made without a build version, so there is no package name to put in the
    // address and "unknown" stands in its place.
    EXPECT_TRUE(opened.first().toString().endsWith("/packages/unknown"));
    EXPECT_TRUE(QVUrlOpener::isWebAddress(opened.first()));

    // Copied as a value before the theme is switched, so it still holds the light colour when the
    // two are compared.
    const QColor light = page->icon()->color().value();
    EXPECT_EQ(light, footer.themes.light()->colorScheme.primary);
    footer.window->setThemeMode(QVThemeMode::dark);
    test::drainAll();
    const QColor dark = page->icon()->color().value();
    EXPECT_NE(dark, light);
    // The opener outlives the test and refers to a local list, so it is taken out before that list
    // is gone.
    QVUrlOpener::setOpener(nullptr);
}

// The shell builds the page without a parent and puts it into a footer that stands in a window
// which is dark from the start: once placed and shown it takes the dark theme's icon colour,
// which can be seen on the black page.
TEST(QVPackageServerPage, BuiltWithoutParentTakesTheThemeOfWhereItIsPlaced)
{
    QVThemeModel themes;
    QVThemeScope window(themes.light(), themes.dark(), QVThemeMode::dark);
    auto *footer = new QWidget;
    auto *row = new QHBoxLayout(footer);
    // The page starts without a parent; the layout places it in the footer, which only joins the
    // themed window with setChild below.
    row->addWidget(new QVPackageServerPage);
    window.setChild(footer);
    window.show();
    test::drainAll();
    auto *page = footer->findChild<QVPackageServerPage *>();
    ASSERT_NE(page, nullptr);
    const QColor shown = page->icon()->color().value();
    EXPECT_EQ(shown, *themes.dark()->iconTheme.color);
    EXPECT_NE(shown, themes.light()->colorScheme.primary);
    // Equality with the theme's colour would also hold for a colour nobody can see, so the
    // contrast with the page's background is checked separately.
    EXPECT_GE(ColorExtension::contrastRatio(shown, themes.dark()->scaffoldBackgroundColor), 3.0);
}

TEST(QVFailedApplication, ShowsTheMessageAsTextWithItsAddressesAsLinks)
{
    const struct
    {
        QString message;
        QStringList links;
    } cases[] = {
        { "<b>soffice</b> is missing: brew install --cask libreoffice (https://brew.sh/).",
            { "https://brew.sh/" } },
        { "See https://example.com/a?b=1&c=<2> or mail help@quarn.example, "
          "thanks\n<script>x</script>",
            { "https://example.com/a?b=1&c=", "mailto:help@quarn.example" } },
        { "Visit www.example.org.", { "http://www.example.org" } },
        { "No address & no markup: a < b > c", {} },
    };

    for (const auto &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        QVFailedApplication app(QStringLiteral("KORV"), c.message);
        const QString html = app.messageLabel()->text();
        QTextDocument document;
        document.setHtml(html);
        // Turning the HTML back into plain text must give the message again to the letter, which
        // fails if a tag in it was taken as markup. Line breaks come back as line separators,
        // hence the replacement.
        EXPECT_EQ(
            document.toPlainText().replace(QChar::LineSeparator, QLatin1Char('\n')), c.message);
        QStringList links;
        auto it = QRegularExpression(QStringLiteral("href=\"([^\"]*)\"")).globalMatch(html);
        while (it.hasNext()) {
            // The captured address is still written as HTML, where "&" may stand as "&amp;".
            // Passing it through a document decodes it, so "b=1&amp;c=" compares equal to
            // "b=1&c=".
            QTextDocument href;
            href.setHtml(it.next().captured(1));
            links << href.toPlainText();
        }
        EXPECT_EQ(links, c.links);
    }
}

TEST(QVFailedApplication, OpensALinkWithTheUrlOpener)
{
    QList<QUrl> opened;
    QVUrlOpener::setOpener([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    QVFailedApplication app(QStringLiteral("KORV"), QStringLiteral("see https://brew.sh"));
    // Emitting the label's signal stands in for a click on the link, so the test covers the way
    // from the label to the opener without depending on where the link is drawn.
    Q_EMIT app.messageLabel()->linkActivated(QStringLiteral("https://brew.sh"));
    EXPECT_EQ(opened, QList<QUrl> { QUrl("https://brew.sh") });
    QVUrlOpener::setOpener(nullptr);
}

} // namespace
} // namespace qv
