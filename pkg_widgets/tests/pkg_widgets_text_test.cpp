/*
 * Checks how a locale picks the language of the package's texts, and what those texts say. The
 * tests go from a locale string through the delegate, then to the two text classes themselves, and
 * finally to the lookup by a widget's locale. An unsupported language is expected to throw rather
 * than fall back to another one.
 */
#include <pkg_core/qv_exceptions.h>
#include <pkg_widgets/pkg_widgets_text.h>

#include <QWidget>

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(PkgWidgetsText, ChoosesTheLanguageWhateverTheCountry)
{
    // The rows vary the country, the separator and the case: "nl_BE", "en-GB" and "EN_us" must
    // each come down to the bare language.
    static const struct
    {
        const char *locale;
        const char *language; // empty: not supported
    } rows[] = { { "nl_NL", "nl" }, { "nl_BE", "nl" }, { "nl", "nl" }, { "en_US", "en" },
        { "en-GB", "en" }, { "EN_us", "en" }, { "fr_FR", "" }, { "de", "" }, { "", "" } };

    for (const auto &row : rows) {
        SCOPED_TRACE(row.locale);
        const QString locale = QString::fromLatin1(row.locale);
        const bool supported = *row.language != 0;
        EXPECT_EQ(PkgWidgetsTextDelegate::isSupported(locale), supported);
        if (supported) {
            EXPECT_EQ(PkgWidgetsTextDelegate::load(locale)->localeName(), row.language);
        } else {
            try {
                pkg_widgets_text::lookupPkgWidgetsText(locale);
                // Reached only when the lookup returns instead of throwing; without it such a row
                // would pass unnoticed.
                ADD_FAILURE() << "no exception";
            } catch (const Exception &e) {
                EXPECT_EQ(e.message(),
                    "PkgWidgetsText.delegate failed to load unsupported locale \"" + locale
                        + "\".");
            }
        }
    }
    EXPECT_FALSE(PkgWidgetsTextDelegate::shouldReload());
}

// The country is dropped as well as the old code replaced: "iw_IL" gives "he", while a current
// code such as "nl" stays as it is.
TEST(PkgWidgetsText, MapsDeprecatedLanguageCodesToTheirSuccessors)
{
    EXPECT_EQ(canonicalLanguageCode("iw_IL"), "he");
    EXPECT_EQ(canonicalLanguageCode("in"), "id");
    EXPECT_EQ(canonicalLanguageCode("nl_NL"), "nl");
}

TEST(PkgWidgetsText, HoldsTheTextsOfBothLanguages)
{
    const PkgWidgetsTextEn en;
    const PkgWidgetsTextNl nl;
    EXPECT_EQ(en.aboutTitle("KORV"), "About KORV");
    EXPECT_EQ(nl.aboutTitle("KORV"), "Over KORV");
    EXPECT_EQ(en.versionInfoFailed(), "Could not fetch version info");
    EXPECT_EQ(nl.versionInfoFailed(), "Kan versie informatie niet ophalen");
}

TEST(PkgWidgetsText, FollowsTheLocaleOfTheWidget)
{
    // One widget goes through three locales, so the lookup must follow the present locale and not
    // hold on to its first answer.
    QWidget widget;
    widget.setLocale(QLocale(QLocale::Dutch, QLocale::Netherlands));
    EXPECT_EQ(PkgWidgetsText::of(&widget)->localeName(), "nl");
    widget.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(PkgWidgetsText::of(&widget)->localeName(), "en");
    widget.setLocale(QLocale(QLocale::French, QLocale::France));
    EXPECT_THROW(PkgWidgetsText::of(&widget), Exception);
}

} // namespace
} // namespace qv
