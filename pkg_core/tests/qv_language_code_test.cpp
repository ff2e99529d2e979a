/*
 * Locale names are reduced to a bare language code, and that code then chooses an implementation
 * class. The first tests check the reduction by itself, including the replacement of retired codes
 * and agreement with QLocale. The later ones use small Greeting classes to show that a look-up
 * accepts text or a QLocale, finds the class by the reduced code, and throws with the locale as
 * the caller wrote it when no class fits.
 */
#include <pkg_core/qv_exceptions.h>
#include <pkg_core/qv_language_code.h>
#include <pkg_core/qv_text_lookup.h>

#include <QLocale>

#include <gtest/gtest.h>

namespace qv {
namespace {

// The part before the first "-" or "_" is taken, put in lower case and then replaced if it is
// retired: "IW-il" gives "iw" and then "he". Empty text stays empty, and "C" is treated like any
// other name and becomes "c". Several retired codes may share a successor, as "mst" and "myt" both
// give "mry", so the mapping cannot be reversed.
TEST(CanonicalLanguageCode, TakesTheLanguageAloneAndReplacesRetiredCodes)
{
    static const struct
    {
        const char *locale;
        const char *language;
    } rows[] = {
        { "nl_BE", "nl" },
        { "en-US", "en" },
        { "EN_us", "en" },
        { "zh-Hant-TW", "zh" },
        { "pt_BR", "pt" },
        { "", "" },
        { "C", "c" },
        // The retired codes, each with its successor; a country or upper case changes nothing.
        { "iw", "he" },
        { "iw_IL", "he" },
        { "IW-il", "he" },
        { "in", "id" },
        { "ji", "yi" },
        { "jw", "jv" },
        { "mo", "ro" },
        { "tl", "fil" },
        { "aam", "aas" },
        { "adp", "dz" },
        { "aue", "ktz" },
        { "ayx", "nun" },
        { "bjd", "drl" },
        { "ccq", "rki" },
        { "cjr", "mom" },
        { "cka", "cmr" },
        { "cmk", "xch" },
        { "drh", "khk" },
        { "drw", "fa" },
        { "gav", "dev" },
        { "hrr", "jal" },
        { "ibi", "opa" },
        { "kgh", "kml" },
        { "lcq", "ppr" },
        { "mst", "mry" },
        { "myt", "mry" },
        { "sca", "hle" },
        { "tie", "ras" },
        { "tkk", "twm" },
        { "tlw", "weo" },
        { "tnf", "fa" },
        { "ybd", "rki" },
        { "yma", "lrr" },
        // Current codes stay as they are, also those a retired code becomes.
        { "he", "he" },
        { "id_ID", "id" },
        { "fil", "fil" },
        { "no", "no" },
    };

    for (const auto &row : rows) {
        SCOPED_TRACE(row.locale);
        EXPECT_EQ(canonicalLanguageCode(QString::fromLatin1(row.locale)),
            QString::fromLatin1(row.language));
    }
}

TEST(CanonicalLanguageCode, AgreesWithQtForTheRetiredCodesQtKnows)
{
    // A look-up asked with a QLocale sees Qt's name for it; asked with the retired text it must
    // reach the same language.
    for (const char *retired : { "iw", "in", "ji", "mo", "tl" }) {
        SCOPED_TRACE(retired);
        const QString name = QString::fromLatin1(retired);
        // Both sides are reduced, so the check holds whether QLocale reports the retired code or
        // its successor.
        EXPECT_EQ(canonicalLanguageCode(name), canonicalLanguageCode(QLocale(name).name()));
    }
}

// The common base through which a look-up hands out its result. localeName() tells the tests which
// class was chosen.
class Greeting
{
public:
    virtual ~Greeting() = default;
    virtual QString localeName() const = 0;
};

class GreetingEn final : public Greeting
{
public:
    QString localeName() const override { return QStringLiteral("en"); }
};

class GreetingHe final : public Greeting
{
public:
    QString localeName() const override { return QStringLiteral("he"); }
};

// The first type is the base and the others are the candidates. The text names the look-up in its
// error messages.
constexpr TextLookup<Greeting, GreetingEn, GreetingHe> greetings("Greeting");
// Supports English alone and carries a note, which the error message appends after its own
// sentence.
constexpr TextLookup<Greeting, GreetingEn> noted("Noted", "Only en is supported.");

TEST(TextLookup, ChoosesByLanguageWhicheverFormTheLocaleComesIn)
{
    static const struct
    {
        // Built from either a QString or a QLocale, so one table can hold both forms.
        LocaleName locale;
        const char *language;
    } rows[] = {
        { QStringLiteral("en_GB"), "en" },
        { QStringLiteral("EN-us"), "en" },
        { QLocale(QLocale::English, QLocale::Ireland), "en" },
        { QStringLiteral("iw"), "he" },
        { QLocale(QStringLiteral("iw")), "he" },
        { QStringLiteral("he-IL"), "he" },
    };

    for (const auto &row : rows) {
        SCOPED_TRACE(row.locale.name().toStdString());
        EXPECT_TRUE(greetings.isSupported(row.locale));
        EXPECT_EQ(greetings(row.locale)->localeName(), QString::fromLatin1(row.language));
    }
    // Every look-up makes a new object.
    EXPECT_NE(greetings(QStringLiteral("en")), greetings(QStringLiteral("en")));
}

// Text keeps its own spelling, "fr-FR", while a QLocale is quoted by its Qt name, "fr_FR". An
// empty locale is refused too and does not fall back to a default language.
TEST(TextLookup, RefusesOtherLanguagesQuotingTheLocaleAsGiven)
{
    static const struct
    {
        LocaleName locale;
        const char *message;
    } rows[] = {
        { QStringLiteral("fr-FR"),
            "Greeting.delegate failed to load unsupported locale \"fr-FR\"." },
        { QLocale(QLocale::French, QLocale::France),
            "Greeting.delegate failed to load unsupported locale \"fr_FR\"." },
        { QString(), "Greeting.delegate failed to load unsupported locale \"\"." },
    };

    for (const auto &row : rows) {
        SCOPED_TRACE(row.message);
        EXPECT_FALSE(greetings.isSupported(row.locale));
        try {
            greetings(row.locale);
            // Unlike FAIL(), this does not leave the test, so the remaining rows are still
            // checked.
            ADD_FAILURE() << "no exception";
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(row.message));
        }
    }
    try {
        // "iw_IL" reduces to "he", which this look-up lacks, yet the message must quote "iw_IL"
        // and not the reduced code.
        noted(QStringLiteral("iw_IL"));
        ADD_FAILURE() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(),
            QStringLiteral("Noted.delegate failed to load unsupported locale \"iw_IL\". Only en is "
                           "supported."));
    }
}

} // namespace
} // namespace qv
