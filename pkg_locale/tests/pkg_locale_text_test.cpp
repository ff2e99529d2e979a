/*
 * Walks a small table of locales through the locale text delegate. Support is decided by language
 * whatever the country, a supported locale loads texts named after that language, and a refused
 * one makes the lookup throw with the locale in its message.
 */
#include <pkg_core/qv_exceptions.h>
#include <pkg_locale/pkg_locale_text.h>

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(PkgLocaleText, LoadsEnglishAndDutchWhateverTheCountryAndRefusesOthers)
{
    static const struct
    {
        const char *locale;
        const char *language;
    } rows[] = { { "nl_NL", "nl" }, { "nl_BE", "nl" }, { "en_US", "en" }, { "en_GB", "en" },
        { "fr_FR", "" } };

    for (const auto &row : rows) {
        SCOPED_TRACE(row.locale);
        const QString locale = QString::fromLatin1(row.locale);
        // The empty language of "fr_FR" starts with the terminator, so false is expected there.
        EXPECT_EQ(PkgLocaleTextDelegate::isSupported(locale), *row.language != 0);
        if (*row.language) {
            EXPECT_EQ(PkgLocaleTextDelegate::load(locale)->localeName(), row.language);
            continue;
        }
        try {
            lookupPkgLocaleText(locale);
            ADD_FAILURE() << "no exception";
        } catch (const Exception &e) {
            EXPECT_EQ(
                e.message(), "PkgLocaleText.delegate failed to load unsupported locale \"fr_FR\".");
        }
    }
}

} // namespace
} // namespace qv
