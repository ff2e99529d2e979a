/*
 * Checks the runner's Dutch and English texts. A lookup takes a QLocale and picks the text object
 * by language alone, or throws an Exception for a language without texts, while the support query
 * answers the same question without throwing. Copies made with clone() have to keep the language
 * of the object they come from.
 */
#include <pkg_core/qv_exceptions.h>
#include <pkg_simple_runner/simple_runner_text.h>

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(SimpleRunnerText, LookupChoosesTheLanguageAndIgnoresTheCountry)
{
    struct Row
    {
        const char *locale;
        bool dutch;
    };

    static const Row rows[] = { { "nl_NL", true }, { "nl_BE", true }, { "en_US", false },
        { "en_GB", false } };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.locale);
        const auto text = lookupSimpleRunnerText(QLocale(QString::fromLatin1(row.locale)));
        EXPECT_EQ(text->isDutch(), row.dutch);
        EXPECT_EQ(text->ready(), row.dutch ? QStringLiteral("Klaar") : QStringLiteral("Ready"));
        EXPECT_TRUE(isSimpleRunnerTextSupported(QLocale(QString::fromLatin1(row.locale))));
    }
}

TEST(SimpleRunnerText, LookupOfAnotherLanguageFailsNamingTheLocale)
{
    EXPECT_FALSE(isSimpleRunnerTextSupported(QLocale(QStringLiteral("de_DE"))));
    try {
        lookupSimpleRunnerText(QLocale(QStringLiteral("de_DE")));
        FAIL() << "no failure";
    } catch (const Exception &e) {
        // Only the start of the message is compared, so whatever may follow the locale's name does
        // not matter here.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral(
            "SimpleRunnerText.delegate failed to load unsupported locale \"de_DE\"")))
            << e.what();
    }
}

TEST(SimpleRunnerText, ACopyKeepsItsLanguage)
{
    const SimpleRunnerTextNl dutch;
    const auto copy = dutch.clone();
    EXPECT_TRUE(copy->isDutch());
    EXPECT_EQ(copy->processingIsAborted(),
        QStringLiteral(
            "Verwerking is afgebroken, de uitvoer kan onvolledig zijn (of verwijderd)!"));
    EXPECT_FALSE(SimpleRunnerTextEn().clone()->isDutch());
}

// The Dutch notice is held to the English prefix too, although the Dutch error word used for
// marking log lines is "Fout".
TEST(SimpleRunnerText, TheSqlNoticeBeginsWithErrorInBothLanguages)
{
    EXPECT_TRUE(
        SimpleRunnerTextEn().sqlConnectorNotStarted().startsWith(QStringLiteral("Error: ")));
    EXPECT_TRUE(
        SimpleRunnerTextNl().sqlConnectorNotStarted().startsWith(QStringLiteral("Error: ")));
}

} // namespace
} // namespace qv
