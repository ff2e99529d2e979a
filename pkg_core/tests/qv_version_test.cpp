/*
 * Checks how versions and version constraints are parsed, compared and turned back into text.
 * Table tests feed strings through parse() or tryParse() and compare the outcome with the expected
 * one. The constraint tests build on the version ones, as each row parses a version and asks the
 * constraint whether it allows it.
 */
#include <pkg_core/qv_exceptions.h>
#include <pkg_core/qv_version.h>

#include <gtest/gtest.h>

namespace {

using qv::QVVersion;
using qv::QVVersionConstraint;

TEST(QVVersion, ParsesPartsAndKeepsOriginalText)
{
    const QVVersion v = QVVersion::parse(QStringLiteral("1.22.3-beta.2+exp.sha.5114f85"));
    EXPECT_EQ(v.major(), 1);
    EXPECT_EQ(v.minor(), 22);
    EXPECT_EQ(v.patch(), 3);
    EXPECT_EQ(v.preRelease(), (QStringList { QStringLiteral("beta"), QStringLiteral("2") }));
    EXPECT_EQ(v.build().size(), 3);
    EXPECT_EQ(v.toString(), QStringLiteral("1.22.3-beta.2+exp.sha.5114f85"));
    // Built from numbers, a version has no source text to keep, so the text is composed from the
    // parts.
    EXPECT_EQ(QVVersion(0, 0, 15).toString(), QStringLiteral("0.0.15"));
}

TEST(QVVersion, RefusesWhatIsNotASemanticVersion)
{
    // Each entry breaks one rule, such as a missing part, a leading zero, an empty identifier or
    // surrounding white space; 99999999999 is more than a 32-bit int holds.
    static const char *const kBad[] = { "", "1.0", "1", "v1.2.3", "1.2.3.4", "01.2.3", "1.2.3-",
        "1.2.3-01", "1.2.3-a..b", "1.2.3+", " 1.2.3", "1.2.3\n", "1.2.x", "99999999999.0.0" };
    for (const char *text : kBad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(QVVersion::tryParse(QString::fromUtf8(text), nullptr));
    }
    try {
        QVVersion::parse(QStringLiteral("1.0"));
        // Reached only when parse() returns normally; FAIL() then ends the test.
        FAIL() << "no exception";
    } catch (const qv::FormatException &e) {
        EXPECT_EQ(e.toString(), QStringLiteral("FormatException: Could not parse \"1.0\"."));
    }
}

TEST(QVVersion, OrdersByPrecedence)
{
    // Each row is strictly lower than the next (the example chain of semantic versioning).
    static const char *const kAscending[] = { "0.0.9", "0.1.0", "1.0.0-alpha", "1.0.0-alpha.1",
        "1.0.0-alpha.beta", "1.0.0-beta", "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1", "1.0.0",
        "1.0.1", "1.2.0", "1.10.0", "2.0.0" };
    // Compares neighbours only, so the bound is i + 1: 14 versions give 13 pairs. Numeric parts
    // must compare as numbers, since as text "beta.11" would come before "beta.2" and "1.10.0"
    // before "1.2.0".
    for (size_t i = 0; i + 1 < std::size(kAscending); ++i) {
        SCOPED_TRACE(kAscending[i]);
        const auto a = QVVersion::parse(QString::fromUtf8(kAscending[i]));
        const auto b = QVVersion::parse(QString::fromUtf8(kAscending[i + 1]));
        EXPECT_LT(a, b);
        EXPECT_GT(b, a);
        EXPECT_NE(a, b);
    }
    // Build metadata does not count for equality, but isIdentical() does tell it apart.
    const auto x = QVVersion::parse(QStringLiteral("1.0.0+a"));
    const auto y = QVVersion::parse(QStringLiteral("1.0.0+b"));
    EXPECT_EQ(x, y);
    EXPECT_FALSE(x.isIdentical(y));
    EXPECT_TRUE(x.isIdentical(QVVersion::parse(QStringLiteral("1.0.0+a"))));
}

TEST(QVVersionConstraint, AllowsWhatItsFormSays)
{
    struct Row
    {
        const char *constraint;
        const char *version;
        bool allowed;
    };

    // A caret allows changes up to the next major version, or up to the next minor one while the
    // major is 0, so ^0.0.3 still takes 0.0.9. An upper bound of <2.0.0 also shuts out 2.0.0-beta,
    // although that is lower in precedence; with <2.0.0-rc.1, a pre-release bound itself,
    // 2.0.0-beta is allowed.
    static const Row kRows[] = {
        { "any", "0.0.1", true },
        { "1.2.3", "1.2.3", true },
        { "1.2.3", "1.2.4", false },
        { "^1.2.3", "1.2.3", true },
        { "^1.2.3", "1.9.0", true },
        { "^1.2.3", "2.0.0", false },
        { "^1.2.3", "1.2.2", false },
        { "^0.2.3", "0.2.9", true },
        { "^0.2.3", "0.3.0", false },
        { "^0.0.3", "0.0.9", true },
        { "^0.0.3", "0.1.0", false },
        { ">=1.2.0 <2.0.0", "1.2.0", true },
        { ">=1.2.0 <2.0.0", "1.99.0", true },
        { ">=1.2.0 <2.0.0", "2.0.0", false },
        { ">=1.2.0 <2.0.0", "2.0.0-beta", false },
        { ">=1.2.0 <2.0.0", "1.1.9", false },
        { ">=1.2.0<2.0.0", "1.5.0", true },
        { ">= 1.2.0  < 2.0.0", "1.5.0", true },
        { "<2.0.0-rc.1", "2.0.0-beta", true },
        { ">1.0.0 <=1.5.0", "1.0.0", false },
        { ">1.0.0 <=1.5.0", "1.5.0", true },
        { ">1.0.0 <=1.5.0", "1.5.1", false },
    };
    for (const Row &row : kRows) {
        SCOPED_TRACE(std::string(row.constraint) + " / " + row.version);
        const auto c = QVVersionConstraint::parse(QString::fromUtf8(row.constraint));
        EXPECT_EQ(c.allows(QVVersion::parse(QString::fromUtf8(row.version))), row.allowed);
    }
}

TEST(QVVersionConstraint, KeepsItsTextAndRefusesNonsense)
{
    // Only the outer blanks go; the one between the two bounds stays.
    EXPECT_EQ(QVVersionConstraint::parse(QStringLiteral(" >=1.2.0 <2.0.0 ")).toString(),
        QStringLiteral(">=1.2.0 <2.0.0"));
    EXPECT_EQ(
        QVVersionConstraint::parse(QStringLiteral("^1.2.3")).toString(), QStringLiteral("^1.2.3"));
    EXPECT_TRUE(QVVersionConstraint::parse(QStringLiteral("any")).isAny());
    static const char *const kBad[] = { "", "  ", ">=", "^", "1.0", "=>1.0.0", ">=1.0.0 <",
        "~1.2.3", "1.2.3 || 2.0.0" };
    for (const char *text : kBad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(QVVersionConstraint::tryParse(QString::fromUtf8(text), nullptr));
    }
    EXPECT_THROW(QVVersionConstraint::parse(QStringLiteral("1.0")), qv::FormatException);
}

} // namespace
