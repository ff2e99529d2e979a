#include <pkg_core/qv_utf8_text.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8Trim, RemovesEachWhitespaceCodePointAndKeepsItsNeighbours)
{
    struct Row
    {
        const char *text;
        const char *trimmed;
    };

    static const Row kRows[] = {
        { "", "" },
        { " \t\n\v\f\r", "" },
        { "  a b  ", "a b" },
        { "\xC2\x85x\xC2\xA0", "x" }, // U+0085, U+00A0
        { "\xE1\x9A\x80x\xE2\x80\x8A", "x" }, // U+1680, U+200A
        { "\xE2\x80\x80x\xE2\x80\xA8", "x" }, // U+2000, U+2028
        { "\xE2\x80\xA9x\xE2\x80\xAF", "x" }, // U+2029, U+202F
        { "\xE2\x81\x9Fx\xE3\x80\x80", "x" }, // U+205F, U+3000
        { "\xEF\xBB\xBFx\xEF\xBB\xBF", "x" }, // U+FEFF
        { "\xE2\x80\x8Bx\xE2\x80\x8B", "\xE2\x80\x8Bx\xE2\x80\x8B" }, // U+200B is not white space
        { "\xC2\x84x\xE1\xA0\x8E", "\xC2\x84x\xE1\xA0\x8E" }, // nor U+0084, U+180E
        { " \xC3\xA9 ", "\xC3\xA9" },
        // Bytes that form no sequence are text: a cut-off U+3000, a lone continuation byte.
        { " \xE3\x80", "\xE3\x80" },
        { "\x80 ", "\x80" },
        { " \xA0", "\xA0" },
        { "x \xE3\x80\x80\x80", "x \xE3\x80\x80\x80" },
    };
    for (const Row &row : kRows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(qv::utf8::trim(row.text), std::string_view(row.trimmed));
    }
}

TEST(Utf8ReplaceAll, ReplacesLeftToRightWithoutOverlap)
{
    struct Row
    {
        const char *text;
        const char *from;
        const char *to;
        const char *result;
    };

    static const Row kRows[] = {
        { "a,b,,c", ",", "-", "a-b--c" }, { "aaa", "aa", "b", "ba" },
        { "12 mm x 4mm", "mm", "", "12  x 4" }, { "x", "x", "xx", "xx" },
        { "abc", "d", "e", "abc" }, { "", "a", "b", "" },
        { "abc", "", "-", "abc" }, // an empty pattern changes nothing (and must not loop)
    };
    for (const Row &row : kRows) {
        SCOPED_TRACE(std::string(row.text) + " / " + row.from);
        std::string text = row.text;
        qv::utf8::replaceAll(text, row.from, row.to);
        EXPECT_EQ(text, row.result);
    }
}

} // namespace
