#include <pkg_spreadsheet/qv_sheet.h>

#include <gtest/gtest.h>

namespace {

using Grid = std::vector<std::vector<std::string>>;

std::vector<std::string> keysOf(const qv::KeyIndex &map)
{
    return map.keys();
}

TEST(Sheet, WithoutArgumentsHasNoRows)
{
    qv::Sheet sheet;
    EXPECT_TRUE(sheet.isEmpty());
    EXPECT_EQ(sheet.getColumnCount(), 0u);
    EXPECT_EQ(sheet.toString(), "");
    EXPECT_TRUE(sheet.index.rowKeys.empty());
    EXPECT_TRUE(sheet.index.columnKeys.empty());
    EXPECT_TRUE(qv::Sheet::zero().isEmpty());
}

TEST(Sheet, EvensOutRowsAndCompletesStyles)
{
    qv::Sheet sheet(Grid{{"a", "b", "c"}, {"d"}, {"e", "f"}});
    EXPECT_EQ(sheet.toString(), "a\tb\tc\nd\t\t\ne\tf\t\n");
    ASSERT_EQ(sheet.style.size(), 3u);
    for (const auto &row : sheet.style) {
        ASSERT_EQ(row.size(), 3u);
        for (const auto &style : row)
            EXPECT_EQ(style, qv::Style::defaultStyle());
    }
}

TEST(Sheet, ConvertsSpecialCharactersInCells)
{
    static const struct
    {
        const char *in;
        const char *out;
    } cases[] = {
        {"a\r\nb", "a&crlf;b"},
        {"a\n\rb", "a&hrt;&srt;b"},
        {"a\rb", "a&srt;b"},
        {" x\t", "x&tab;"},
        {"\xC2\xAD x", " x"},             // soft hyphen dropped, not trimmed again
        {" \xC2\xAD" "x", "x"},           // trimmed, then the soft hyphen dropped
        {"\xC2\xAD\xC2\xAD" "x", "\xC2\xAD" "x"},
        {"\xE3\x80\x80y\xC2\xA0", "y"},   // U+3000 and U+00A0 are trimmed
        {"\xEF\xBB\xBFz\xE2\x80\xA8", "z"}, // U+FEFF and U+2028 are trimmed
        {"\xE2\x80\x8B" "w", "\xE2\x80\x8B" "w"}, // U+200B is not white space
        {"  ", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        qv::Sheet sheet(Grid{{c.in, "keep"}});
        EXPECT_EQ(sheet.data[0][0], c.out);
    }
}

TEST(Sheet, DropsEmptyColumnsAtTheRightWithTheirStyles)
{
    qv::Style red("left", "FF000000", "FFFF0000", false, false);
    qv::Sheet sheet(Grid{{"a", " ", "\n"}, {"b", "", ""}}, {{red, red, red}, {red, red, red}});
    // The line break makes the last column non-empty, so nothing is removed.
    EXPECT_EQ(sheet.getColumnCount(), 3u);
    EXPECT_EQ(sheet.data[0][2], "&hrt;");

    qv::Sheet spaces(Grid{{"a", " ", "  "}, {"b", "", ""}}, {{red, red, red}, {red, red, red}});
    EXPECT_EQ(spaces.toString(), "a\nb\n");
    EXPECT_EQ(spaces.style[0].size(), 1u);
    EXPECT_EQ(spaces.style[1].size(), 1u);
}

TEST(Sheet, KeepsAllEmptyTablesAndInnerEmptyRows)
{
    qv::Sheet blank(Grid{{"", "", ""}, {"", "", ""}});
    EXPECT_EQ(blank.data.size(), 2u);
    EXPECT_EQ(blank.getColumnCount(), 3u);

    qv::Sheet noCells(Grid{{}, {}, {}});
    EXPECT_FALSE(noCells.isEmpty());
    EXPECT_EQ(noCells.getColumnCount(), 0u);
    EXPECT_TRUE(noCells.index.rowKeys.empty());
    EXPECT_TRUE(noCells.index.columnKeys.empty());

    qv::Sheet inner(Grid{{"a"}, {""}, {"b"}, {""}, {" "}});
    EXPECT_EQ(inner.toString(), "a\n\nb\n");
    EXPECT_EQ(inner.style.size(), 3u);
}

TEST(Sheet, IndexesRowsAndColumnsLaterDuplicateWins)
{
    qv::Sheet sheet(Grid{{"A", "x", "x"}, {"B", "1", "2"}, {"A", "3", "4"}, {"", "5", "6"}});
    EXPECT_EQ(keysOf(sheet.index.rowKeys), (std::vector<std::string>{"A", "B", ""}));
    EXPECT_EQ(*sheet.index.rowKeys.find("A"), 2u);
    EXPECT_EQ(*sheet.index.rowKeys.find("B"), 1u);
    EXPECT_EQ(*sheet.index.rowKeys.find(""), 3u);
    EXPECT_EQ(keysOf(sheet.index.columnKeys), (std::vector<std::string>{"A", "x"}));
    EXPECT_EQ(*sheet.index.columnKeys.find("x"), 2u);
}

TEST(Style, IsAValueWithItsTextForm)
{
    qv::Style a("left", "FF000000", "FFFFFFFF", false, false);
    EXPECT_EQ(a, qv::Style::defaultStyle());
    EXPECT_EQ(a.hash(), qv::Style::defaultStyle().hash());
    EXPECT_EQ(qv::Style(), a);
    EXPECT_FALSE(a == qv::Style("left", "FF000000", "FFFFFFFF", true, false));
    EXPECT_EQ(qv::Style("left", "FF112233", "FFFFFFFF", true, false).toString(),
              "Style(align=left, fontColor=FF112233, backgroundColor=FFFFFFFF, bold=true, italic=false)");
}

} // namespace
