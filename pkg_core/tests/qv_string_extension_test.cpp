#include <pkg_core/qv_exceptions.h>
#include <pkg_core/qv_string_extension.h>

#include <gtest/gtest.h>

namespace {

namespace SE = qv::StringExtension;

QString s(const char *text)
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
        EXPECT_EQ(qv::stringSlice(s(row.text), row.start, row.end), s(row.expected));
        EXPECT_EQ(SE::slice(s(row.text), row.start, row.end), s(row.expected));
    }
    EXPECT_EQ(SE::getRange(s("abc"), 1, 10), s("bc"));
    EXPECT_EQ(SE::getRange(s("abc"), 3), s(""));
    EXPECT_THROW(SE::getRange(s("abc"), 4), qv::RangeError);
    EXPECT_THROW(SE::getRange(s("abc"), 2, 1), qv::RangeError);
    EXPECT_THROW(SE::getRange(s("abc"), -1, 2), qv::RangeError);
    EXPECT_EQ(SE::left(s("abcdefghijklmnopq"), 15), s("abcdefghijklmno"));
    EXPECT_EQ(SE::left(s("ab"), 15), s("ab"));
    EXPECT_THROW(SE::left(s("ab"), -1), qv::RangeError);
    // Code units: an emoji counts two.
    EXPECT_EQ(SE::left(s("😀x"), 2), s("😀"));
}

TEST(StringExtension, Separators)
{
    EXPECT_EQ(SE::beforeLast(s("a.b.c"), s(".")), s("a.b"));
    EXPECT_EQ(SE::afterFirst(s("a.b.c"), s(".")), s("b.c"));
    EXPECT_EQ(SE::afterLast(s("a.b.c"), s(".")), s("c"));
    EXPECT_EQ(SE::beforeFirst(s("a.b.c"), s(".")), s("a"));
    for (auto f : { SE::beforeFirst, SE::afterFirst, SE::beforeLast, SE::afterLast }) {
        EXPECT_EQ(f(s("abc"), s(".")), s("abc"));
    }
    EXPECT_EQ(SE::afterLast(s("2024_05_briefing.xlsx"), s("_")), s("briefing.xlsx"));
    EXPECT_EQ(SE::afterFirst(s("x#FF00aa"), s("#")), s("FF00aa"));
    EXPECT_EQ(SE::removeTrailing(s("1.0."), s(".")), s("1.0"));
    EXPECT_EQ(SE::removeTrailing(s("1.0.."), s(".")), s("1.0."));
    EXPECT_EQ(SE::removeTrailing(s("1.0"), s(".")), s("1.0"));
    EXPECT_EQ(SE::removeTrailing(s(""), s(".")), s(""));
    EXPECT_EQ(SE::surround(s(""), s("/")), s("//"));
    EXPECT_EQ(SE::surround(s("u"), s("/")), s("/u/"));
}

TEST(StringExtension, WhitespaceAndTests)
{
    EXPECT_EQ(SE::trimAll(s("  a \tb ")), s("a b"));
    EXPECT_EQ(SE::trimMid(s("a\tb\nc")), s("a\tb\nc"));
    EXPECT_EQ(SE::trimMid(s("a\u00a0\u00a0b")), s("a b"));
    EXPECT_EQ(SE::trimAll(s("\u3000x\ufeff")), s("x"));
    EXPECT_TRUE(SE::isBlank(s("")));
    EXPECT_TRUE(SE::isBlank(s(" \t\n ")));
    EXPECT_FALSE(SE::isBlank(s(" a ")));
    EXPECT_TRUE(SE::isNotBlank(s(" a ")));

    struct IntRow
    {
        const char *text;
        bool integer;
    };

    static const IntRow kInts[] = { { "+7", true }, { "-12", true }, { "007", true }, { "", false },
        { "1.5", false }, { " 7", false }, { "1e3", false }, { "7\n", false }, { "٣", false } };
    for (const IntRow &row : kInts) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(SE::isInteger(s(row.text)), row.integer);
    }
    EXPECT_TRUE(SE::equalsIgnoreCase(s("TSV"), s("tsv")));
    EXPECT_TRUE(SE::equalsIgnoreCase(s("ÄÖ"), s("äö")));
    EXPECT_EQ(SE::compareToIgnoreCase(s("ABC"), s("abc")), 0);
    EXPECT_LT(SE::compareToIgnoreCase(s("a"), s("B")), 0);
    EXPECT_TRUE(SE::notEquals(s("a"), s("b")));
    EXPECT_EQ(SE::resolveSoftHyphen(s("--")), s("--"));
    EXPECT_EQ(SE::resolveSoftHyphen(s("a--b")), s("a\u00adb"));
    EXPECT_EQ(SE::resolveSoftHyphen(s("---")), s("\u00ad-"));
}

TEST(StringExtension, LooksLike)
{
    EXPECT_FALSE(qv::looksLikeJson(s("[1, 2")));
    EXPECT_TRUE(qv::looksLikeJson(s("{}")));
    EXPECT_FALSE(qv::looksLikeJson(s("{word}")));
    EXPECT_TRUE(qv::looksLikeJson(s("[1, {\"a\": null}]")));
    EXPECT_TRUE(qv::isJsonParsable(s("12")));
    EXPECT_TRUE(qv::isJsonParsable(s("\"x\"")));
    EXPECT_FALSE(qv::isJsonParsable(s("")));
    EXPECT_FALSE(qv::isJsonParsable(s("1, 2")));
    EXPECT_FALSE(qv::isJsonParsable(s("1], [2")));
    EXPECT_TRUE(qv::looksLikeJsonObject(s("{x}")));
    EXPECT_TRUE(qv::looksLikeJsonArray(s("[x]")));

    struct Row
    {
        const char *text;
        bool hex;
    };

    static const Row kRows[] = { { "#abc", true }, { "#AbCdEf", true }, { "#123456", true },
        { "abc", false }, { "#abcd", false }, { "#abg", false }, { "#abcdef\n", false } };
    for (const Row &row : kRows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(qv::looksLikeHexColor(s(row.text)), row.hex);
    }
}

} // namespace
