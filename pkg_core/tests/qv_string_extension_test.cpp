/*
 * Text helpers are checked mostly through tables of short inputs, with the edge cases next to the
 * plain ones. They cover cutting by position or separator, white space, numbers, letter case, JSON
 * and colour forms, and the shortening of long texts. Positions and lengths count UTF-16 code
 * units, which matters wherever a cut could fall inside a surrogate pair.
 */
#include <pkg_core/qv_exceptions.h>
#include <pkg_core/qv_string_extension.h>

#include <gtest/gtest.h>

namespace {

namespace SE = qv::StringExtension;

QString qs(const char *text)
{
    return QString::fromUtf8(text);
}

TEST(StringExtension, SliceAndRange)
{
    struct Row
    {
        const char *text;
        qsizetype start;
        std::optional<qsizetype> end;
        const char *expected;
    };

    // Negative positions count from the end: in "abcdef" an end of -1 means 5, so 1 to -1 gives
    // "bcde". Positions outside the text are clamped, so -10 to 99 covers all of "abc". A start at
    // or after the end gives empty text, not an error.
    static const Row kRows[] = {
        { "abcdef", -2, {}, "ef" },
        { "abcdef", 1, -1, "bcde" },
        { "abcdef", 4, 2, "" },
        { "abc", -10, 99, "abc" },
        { "abc", 5, {}, "" },
        { "abc", 0, 0, "" },
        { "abc", -1, -2, "" },
        { "", 0, {}, "" },
    };
    for (const Row &row : kRows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(qv::stringSlice(qs(row.text), row.start, row.end), qs(row.expected));
        EXPECT_EQ(SE::slice(qs(row.text), row.start, row.end), qs(row.expected));
    }
    // getRange() is stricter than slice(): an end beyond the text is cut back, but the start must
    // lie between 0 and the length. Start 3 in "abc" gives empty text, while 4 throws, and so does
    // an end before the start.
    EXPECT_EQ(SE::getRange(qs("abc"), 1, 10), qs("bc"));
    EXPECT_EQ(SE::getRange(qs("abc"), 3), qs(""));
    EXPECT_THROW(SE::getRange(qs("abc"), 4), qv::RangeError);
    EXPECT_THROW(SE::getRange(qs("abc"), 2, 1), qv::RangeError);
    EXPECT_THROW(SE::getRange(qs("abc"), -1, 2), qv::RangeError);
    EXPECT_EQ(SE::left(qs("abcdefghijklmnopq"), 15), qs("abcdefghijklmno"));
    EXPECT_EQ(SE::left(qs("ab"), 15), qs("ab"));
    EXPECT_THROW(SE::left(qs("ab"), -1), qv::RangeError);
    // Code units: an emoji counts two.
    EXPECT_EQ(SE::left(qs("😀x"), 2), qs("😀"));
}

TEST(StringExtension, Separators)
{
    EXPECT_EQ(SE::beforeLast(qs("a.b.c"), qs(".")), qs("a.b"));
    EXPECT_EQ(SE::afterFirst(qs("a.b.c"), qs(".")), qs("b.c"));
    EXPECT_EQ(SE::afterLast(qs("a.b.c"), qs(".")), qs("c"));
    EXPECT_EQ(SE::beforeFirst(qs("a.b.c"), qs(".")), qs("a"));
    // When the separator does not occur, all four return the whole text, so a caller cannot tell
    // from an empty result that it was missing.
    for (auto f : { SE::beforeFirst, SE::afterFirst, SE::beforeLast, SE::afterLast }) {
        EXPECT_EQ(f(qs("abc"), qs(".")), qs("abc"));
    }
    EXPECT_EQ(SE::afterLast(qs("2024_05_briefing.xlsx"), qs("_")), qs("briefing.xlsx"));
    EXPECT_EQ(SE::afterFirst(qs("x#FF00aa"), qs("#")), qs("FF00aa"));
    EXPECT_EQ(SE::removeTrailing(qs("1.0."), qs(".")), qs("1.0"));
    // Removes one occurrence, not the whole run.
    EXPECT_EQ(SE::removeTrailing(qs("1.0.."), qs(".")), qs("1.0."));
    EXPECT_EQ(SE::removeTrailing(qs("1.0"), qs(".")), qs("1.0"));
    EXPECT_EQ(SE::removeTrailing(qs(""), qs(".")), qs(""));
    EXPECT_EQ(SE::surround(qs(""), qs("/")), qs("//"));
    EXPECT_EQ(SE::surround(qs("u"), qs("/")), qs("/u/"));
}

TEST(StringExtension, WhitespaceAndTests)
{
    // Trims both ends and also reduces each inner run of white space to one space.
    EXPECT_EQ(SE::trimAll(qs("  a \tb ")), qs("a b"));
    // A single tab or line break between words is kept as it is; only a run of white space is
    // replaced by one space, as the next check shows.
    EXPECT_EQ(SE::trimMid(qs("a\tb\nc")), qs("a\tb\nc"));
    EXPECT_EQ(SE::trimMid(qs("a\u00a0\u00a0b")), qs("a b"));
    // The ideographic space and the byte order mark count as white space here.
    EXPECT_EQ(SE::trimAll(qs("\u3000x\ufeff")), qs("x"));
    EXPECT_TRUE(SE::isBlank(qs("")));
    EXPECT_TRUE(SE::isBlank(qs(" \t\n ")));
    EXPECT_FALSE(SE::isBlank(qs(" a ")));
    EXPECT_TRUE(SE::isNotBlank(qs(" a ")));

    struct IntRow
    {
        const char *text;
        bool integer;
    };

    // One optional sign and then ASCII digits, with nothing before or after. A final line break
    // must be refused, which a pattern ending in "$" may let through, and digits of other scripts
    // do not count.
    static const IntRow kInts[] = { { "+7", true }, { "-12", true }, { "007", true }, { "", false },
        { "1.5", false }, { " 7", false }, { "1e3", false }, { "7\n", false }, { "٣", false } };
    for (const IntRow &row : kInts) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(SE::isInteger(qs(row.text)), row.integer);
    }
    EXPECT_TRUE(SE::equalsIgnoreCase(qs("TSV"), qs("tsv")));
    EXPECT_TRUE(SE::equalsIgnoreCase(qs("ÄÖ"), qs("äö")));
    EXPECT_EQ(SE::compareToIgnoreCase(qs("ABC"), qs("abc")), 0);
    // Compared by code unit, "B" would come before "a"; ignoring case puts "a" first.
    EXPECT_LT(SE::compareToIgnoreCase(qs("a"), qs("B")), 0);
    EXPECT_TRUE(SE::notEquals(qs("a"), qs("b")));
    // Text that consists of just "--" is left alone. Elsewhere a pair becomes one soft hyphen, and
    // in "---" the first two form the pair and the third remains.
    EXPECT_EQ(SE::resolveSoftHyphen(qs("--")), qs("--"));
    EXPECT_EQ(SE::resolveSoftHyphen(qs("a--b")), qs("a\u00adb"));
    EXPECT_EQ(SE::resolveSoftHyphen(qs("---")), qs("\u00ad-"));
}

TEST(StringExtension, LooksLike)
{
    EXPECT_FALSE(qv::looksLikeJson(qs("[1, 2")));
    EXPECT_TRUE(qv::looksLikeJson(qs("{}")));
    // Braces alone are not enough: the content must parse. looksLikeJsonObject() and
    // looksLikeJsonArray() below look at the outer form only and accept "{x}" and "[x]".
    EXPECT_FALSE(qv::looksLikeJson(qs("{word}")));
    EXPECT_TRUE(qv::looksLikeJson(qs("[1, {\"a\": null}]")));
    EXPECT_TRUE(qv::isJsonParsable(qs("12")));
    EXPECT_TRUE(qv::isJsonParsable(qs("\"x\"")));
    EXPECT_FALSE(qv::isJsonParsable(qs("")));
    // A bare value is accepted, but a list of values is not. Wrapped in brackets, "1, 2" would
    // turn into the valid array [1, 2], so a parser that wraps its input must still refuse it.
    EXPECT_FALSE(qv::isJsonParsable(qs("1, 2")));
    EXPECT_FALSE(qv::isJsonParsable(qs("1], [2")));
    EXPECT_TRUE(qv::looksLikeJsonObject(qs("{x}")));
    EXPECT_TRUE(qv::looksLikeJsonArray(qs("[x]")));

    struct Row
    {
        const char *text;
        bool hex;
    };

    // Exactly three or six hexadecimal digits after "#", in either case, and no line break at the
    // end.
    static const Row kRows[] = { { "#abc", true }, { "#AbCdEf", true }, { "#123456", true },
        { "abc", false }, { "#abcd", false }, { "#abg", false }, { "#abcdef\n", false } };
    for (const Row &row : kRows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(qv::looksLikeHexColor(qs(row.text)), row.hex);
    }
}

// The window's texts are cut to a readable length; a surrogate pair at the cut stays whole.
TEST(StringExtension, ReadableText)
{
    const qsizetype n = qv::kReadableTextLength;
    const QString within(n, QLatin1Char('a'));
    EXPECT_EQ(qv::readableText(within), within);
    // Text of exactly the permitted length comes back sharing its data with the input, so nothing
    // is copied.
    EXPECT_TRUE(qv::readableText(within).isSharedWith(within));
    const QString megabyte = QString(1 << 20, QLatin1Char('b'));
    // The ellipsis is added after the n kept characters, so a shortened text is n + 1 code units
    // long.
    EXPECT_EQ(qv::readableText(megabyte), QString(n, QLatin1Char('b')) + QChar(0x2026));
    // A character outside the basic plane across the cut: left out whole.
    const QString pair = QString(n - 1, QLatin1Char('c')) + qs("\U0001F600") + qs("d");
    EXPECT_EQ(qv::readableText(pair), QString(n - 1, QLatin1Char('c')) + QChar(0x2026));
}

} // namespace
