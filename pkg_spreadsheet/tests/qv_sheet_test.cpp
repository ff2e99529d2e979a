/*
 * Builds sheets from small grids of strings and checks what the constructor makes of them: texts
 * are converted, rows brought to one width, empty ends cut off, and keys taken from the first
 * column and the first row. The text form, with tabs between cells and a line feed after a row,
 * often serves as the expected value. Further down, cells are added piece by piece, row after row,
 * with a pool of shared texts attached, and read back by position. The last tests cover the
 * insertion-ordered map and the style value on their own.
 */
#include "qv_sheet_cells_p.h"

#include <pkg_spreadsheet/qv_sheet.h>

#include <gtest/gtest.h>

#include <sstream>

namespace {

using Grid = std::vector<std::vector<std::string>>;

// The keys come back in insertion order, so comparing them with a vector checks the order as well
// as the set.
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

// The longest row sets the width of 3, so the row holding only "d" gets two empty cells and prints
// as "d", tab, tab. No styles are passed in, yet there must be one for each cell, the added ones
// included.
TEST(Sheet, EvensOutRowsAndCompletesStyles)
{
    qv::Sheet sheet(Grid { { "a", "b", "c" }, { "d" }, { "e", "f" } });
    EXPECT_EQ(sheet.toString(), "a\tb\tc\nd\t\t\ne\tf\t\n");
    ASSERT_EQ(sheet.style.size(), 3u);
    for (const auto &row : sheet.style) {
        ASSERT_EQ(row.size(), 3u);
        for (const auto &style : row) {
            EXPECT_EQ(style, qv::Style::defaultStyle());
        }
    }
}

// The order of the steps matters: blanks at the ends are trimmed first, then a soft hyphen is
// dropped, so a blank uncovered by the hyphen stays. Tabs and line breaks are not trimmed but
// become entities, which is why " x" with a tab after it gives "x&tab;".
TEST(Sheet, ConvertsSpecialCharactersInCells)
{
    static const struct
    {
        const char *in;
        const char *out;
    } cases[] = {
        { "a\r\nb", "a&crlf;b" },
        { "a\n\rb", "a&hrt;&srt;b" },
        { "a\rb", "a&srt;b" },
        { " x\t", "x&tab;" },
        { "\xC2\xAD x", " x" }, // soft hyphen dropped, not trimmed again
        { " \xC2\xAD"
          "x",
            "x" }, // trimmed, then the soft hyphen dropped
        { "\xC2\xAD\xC2\xAD"
          "x",
            "\xC2\xAD"
            "x" },
        { "\xE3\x80\x80y\xC2\xA0", "y" }, // U+3000 and U+00A0 are trimmed
        { "\xEF\xBB\xBFz\xE2\x80\xA8", "z" }, // U+FEFF and U+2028 are trimmed
        { "\xE2\x80\x8B"
          "w",
            "\xE2\x80\x8B"
            "w" }, // U+200B is not white space
        { "  ", "" },
        // Past the first eight bytes, which are passed over a word at a time.
        { "abcdefghij\tk", "abcdefghij&tab;k" },
        { "abcdefg\nhijklmnopq", "abcdefg&hrt;hijklmnopq" },
        { "abcdefgh\ry", "abcdefgh&srt;y" },
    };

    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        // The second cell keeps the row from counting as empty when the first one is trimmed to
        // nothing.
        qv::Sheet sheet(Grid { { c.in, "keep" } });
        EXPECT_EQ(sheet.data[0][0], c.out);
    }
}

TEST(Sheet, DropsEmptyColumnsAtTheRightWithTheirStyles)
{
    qv::Style red("left", "FF000000", "FFFF0000", false, false);
    qv::Sheet sheet(
        Grid { { "a", " ", "\n" }, { "b", "", "" } }, { { red, red, red }, { red, red, red } });
    // The line break makes the last column non-empty, so nothing is removed.
    EXPECT_EQ(sheet.getColumnCount(), 3u);
    EXPECT_EQ(sheet.data[0][2], "&hrt;");

    // Here the second and third columns hold nothing but blanks, which trim to empty in both rows.
    // Both columns go, and each row of styles must shrink from 3 to 1 with them, or styles and
    // cells would no longer match.
    qv::Sheet spaces(
        Grid { { "a", " ", "  " }, { "b", "", "" } }, { { red, red, red }, { red, red, red } });
    EXPECT_EQ(spaces.toString(), "a\nb\n");
    EXPECT_EQ(spaces.style[0].size(), 1u);
    EXPECT_EQ(spaces.style[1].size(), 1u);
}

TEST(Sheet, KeepsAllEmptyTablesAndInnerEmptyRows)
{
    // With no filled cell at all, nothing is cut off: the table keeps its 2 rows and 3 columns.
    qv::Sheet blank(Grid { { "", "", "" }, { "", "", "" } });
    EXPECT_EQ(blank.data.size(), 2u);
    EXPECT_EQ(blank.getColumnCount(), 3u);

    // Rows without cells still count as rows, so the sheet is not empty although it has no columns
    // and nothing to index.
    qv::Sheet noCells(Grid { {}, {}, {} });
    EXPECT_FALSE(noCells.isEmpty());
    EXPECT_EQ(noCells.getColumnCount(), 0u);
    EXPECT_TRUE(noCells.index.rowKeys.empty());
    EXPECT_TRUE(noCells.index.columnKeys.empty());

    // Only empty rows at the end are dropped. The last two go, the blank one after trimming, while
    // the empty row between "a" and "b" stays, which leaves 3 rows.
    qv::Sheet inner(Grid { { "a" }, { "" }, { "b" }, { "" }, { " " } });
    EXPECT_EQ(inner.toString(), "a\n\nb\n");
    EXPECT_EQ(inner.style.size(), 3u);
}

TEST(Sheet, IndexesRowsAndColumnsLaterDuplicateWins)
{
    // Row keys come from the first column and column keys from the first row. "A" is met in rows 0
    // and 2: its value becomes 2, but it keeps its first place among the keys. An empty cell is a
    // key like any other.
    qv::Sheet sheet(
        Grid { { "A", "x", "x" }, { "B", "1", "2" }, { "A", "3", "4" }, { "", "5", "6" } });
    EXPECT_EQ(keysOf(sheet.index.rowKeys), (std::vector<std::string> { "A", "B", "" }));
    EXPECT_EQ(*sheet.index.rowKeys.find("A"), 2u);
    EXPECT_EQ(*sheet.index.rowKeys.find("B"), 1u);
    EXPECT_EQ(*sheet.index.rowKeys.find(""), 3u);
    EXPECT_EQ(keysOf(sheet.index.columnKeys), (std::vector<std::string> { "A", "x" }));
    EXPECT_EQ(*sheet.index.columnKeys.find("x"), 2u);
}

TEST(Sheet, CopiesShareTheCellsAndOutliveTheOriginal)
{
    auto made = std::make_unique<qv::Sheet>(
        Grid { { "key", std::string(300, 'x') }, { "other", "\xC3\xA9" } });
    const qv::Sheet copy = *made;
    // The original is gone before the copy is looked at, so texts or keys that still pointed into
    // it would show here.
    made.reset();
    EXPECT_EQ(copy.data[0][1], std::string(300, 'x'));
    EXPECT_EQ(copy.data[1][1], "\xC3\xA9");
    EXPECT_EQ(*copy.index.rowKeys.find("other"), 1u);
    EXPECT_EQ(
        copy.data.toRows(), (Grid { { "key", std::string(300, 'x') }, { "other", "\xC3\xA9" } }));
}

TEST(Sheet, WritesTheSameTextItGives)
{
    // Cells longer than the pieces the writer hands on, and many short ones.
    Grid grid;
    grid.push_back({ std::string(3 << 20, 'a'), "b" });
    for (int i = 0; i < 50000; ++i) {
        grid.push_back({ "row " + std::to_string(i), std::to_string(i * 7) });
    }
    const qv::Sheet sheet(grid);
    std::ostringstream out;
    sheet.writeTo(out);
    EXPECT_EQ(out.str(), sheet.toString());
    // The length is worked out from the grid, so that an error common to both ways of writing
    // shows too. The first row adds its 3 << 20 letters, "b", a tab and a line feed; the loop
    // therefore starts at row 1.
    EXPECT_EQ(
        out.str().size(), (3u << 20) + 2 + 1 + [&] {
            std::size_t size = 0;
            for (std::size_t i = 1; i < grid.size(); ++i) {
                size += grid[i][0].size() + 1 + grid[i][1].size() + 1;
            }
            return size;
        }());
}

// The readers' building blocks: shared texts, gaps, rows dropped or repeated, styles at their
// own positions.
TEST(SheetCells, BuildRowsOfLocalAndSharedTexts)
{
    auto pool = std::make_shared<qv::TextPool>();
    // Shared texts are converted when they are pooled, as cell texts are, and are referred to by
    // their position in the pool.
    EXPECT_EQ(pool->add(" shared\t"), 0u);
    EXPECT_EQ(pool->add(""), 1u);
    qv::SheetCells cells;
    cells.setSharedTexts(pool);
    const qv::Style red("left", "FF000000", "FFFF0000", false, false);
    const std::uint32_t redEntry = cells.paletteEntry(red);
    // Asking again for the same style must give the same entry rather than a second one.
    EXPECT_EQ(cells.paletteEntry(red), redEntry);

    // Row 0 gets a shared text in column 0, a gap in columns 1 and 2, the long text in column 3
    // and the empty shared text in column 4. Styles advance on their own: entry 0, the default,
    // covers two columns, so red lands on column 2, over a gap.
    cells.addShared(0);
    cells.addEmpty(2);
    cells.addText(std::string(200, 'y')); // a length of two bytes
    cells.addShared(1);
    cells.addStyle(0, 2);
    cells.addStyle(redEntry);
    cells.endRow();
    cells.addText("dropped");
    cells.addStyle(redEntry);
    // Ends the row as an empty one: the text and the style just added must not appear in it, nor
    // leak into the next row.
    cells.endRowEmpty();
    cells.addText("r2");
    cells.addStyle(redEntry);
    cells.endRow();
    // Two more copies of "r2" make rows 2 to 4.
    cells.repeatLastRow(2);
    cells.addText("last");
    // The empty rows go in before the row still being built, so they become rows 5 and 6 and
    // "last" ends up in row 7.
    cells.insertEmptyRows(2);
    cells.endRow();
    cells.dropEmptySharedRefs();

    ASSERT_EQ(cells.rowCount(), 8u);
    EXPECT_EQ(cells.text(0, 0), "shared&tab;");
    EXPECT_EQ(cells.text(0, 1), "");
    EXPECT_EQ(cells.text(0, 3), std::string(200, 'y'));
    EXPECT_EQ(cells.text(0, 4), "");
    // The filled length is one past the last non-empty cell within the given width: column 3 gives
    // 4, and of the first two columns only column 0 is filled.
    EXPECT_EQ(cells.filledLength(0, 10), 4u);
    EXPECT_EQ(cells.filledLength(0, 2), 1u);
    EXPECT_EQ(cells.style(0, 2), red);
    EXPECT_EQ(cells.style(0, 0), qv::Style::defaultStyle());
    EXPECT_EQ(cells.cellCount(1), 0u);
    EXPECT_EQ(cells.style(1, 0), qv::Style::defaultStyle());
    for (std::size_t row = 2; row <= 4; ++row) {
        EXPECT_EQ(cells.text(row, 0), "r2");
        EXPECT_EQ(cells.style(row, 0), red);
    }
    EXPECT_EQ(cells.cellCount(5), 0u);
    EXPECT_EQ(cells.cellCount(6), 0u);
    EXPECT_EQ(cells.text(7, 0), "last");
    // A row past the end reads as empty text.
    EXPECT_EQ(cells.text(99, 0), "");
}

TEST(OrderedMap, KeepsInsertionOrderThroughGrowth)
{
    qv::OrderedMap<int> map;
    // The keys repeat after 700, so "key0" to "key299" are set twice. "key5" ends with 705 but
    // stays in its old place, and "key699" keeps 699.
    for (int i = 0; i < 1000; ++i) {
        map.set("key" + std::to_string(i % 700), i);
    }
    ASSERT_EQ(map.size(), 700u);
    EXPECT_EQ(map.keys().front(), "key0");
    EXPECT_EQ(map.keys().back(), "key699");
    EXPECT_EQ(*map.find("key5"), 705);
    EXPECT_EQ(*map.find("key699"), 699);
    EXPECT_EQ(map.find("key700"), nullptr);
    EXPECT_FALSE(map.contains(""));
    map.set("", 1);
    EXPECT_TRUE(map.contains(""));
    // A cleared map must forget its old keys and still take new ones.
    map.clear();
    EXPECT_EQ(map.find("key5"), nullptr);
    map.set("again", 2);
    EXPECT_EQ(*map.find("again"), 2);
}

TEST(Style, IsAValueWithItsTextForm)
{
    qv::Style a("left", "FF000000", "FFFFFFFF", false, false);
    EXPECT_EQ(a, qv::Style::defaultStyle());
    // Equal styles need equal hashes, or a lookup by hash would miss a style that is already
    // there.
    EXPECT_EQ(a.hash(), qv::Style::defaultStyle().hash());
    EXPECT_EQ(qv::Style(), a);
    EXPECT_FALSE(a == qv::Style("left", "FF000000", "FFFFFFFF", true, false));
    EXPECT_EQ(qv::Style("left", "FF112233", "FFFFFFFF", true, false).toString(),
        "Style(align=left, fontColor=FF112233, backgroundColor=FFFFFFFF, bold=true, italic=false)");
}

} // namespace
