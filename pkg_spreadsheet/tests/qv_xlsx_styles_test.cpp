/*
 * Checks which background colour the cells get from the styles part, from the fills and cell
 * formats through to the finished sheet. Most tests put a single row of text cells, made by
 * textCells, together with a hand-written styles part and look at the decoder's table through
 * backgrounds(). The others read the whole workbook, because the sheet fills in missing styles and
 * drops what lies outside its filled area, and because failures arrive there as a message.
 */
#include "qv_spreadsheet_decoder_p.h"
#include "qv_workbook_test_support.h"

#include <gtest/gtest.h>

namespace {

// The background colours of the cells of the first row of the first table, as decoded (before
// the sheet keeps only its filled area).
std::vector<std::string> backgrounds(const std::string &bytes)
{
    // The decoder owns the tables, so it has to live as long as the reference taken from it below.
    auto decoder = qv::SpreadsheetDecoder::decodeBytes(bytes);
    // Needs at least one table; the workbooks passed in here have exactly one.
    const qv::SpreadsheetTable &table = decoder->tables().begin()->second;
    std::vector<std::string> result;
    for (std::size_t j = 0; j < table.cells->cellCount(0); ++j) {
        result.push_back(table.cells->style(0, j).backgroundColor());
    }
    return result;
}

// Writes row 1 with count cells from A1 on, so count must not exceed 26. A negative style, or a
// list shorter than count, leaves the s attribute out: { 0, -1 } styles A1 and leaves B1 bare.
std::string textCells(int count, const std::vector<int> &styles)
{
    std::string cells;
    for (int i = 0; i < count; ++i) {
        const std::string ref = std::string(1, static_cast<char>('A' + i)) + "1";
        // The length is tested before styles[i] is read, which keeps short lists valid.
        const std::string s = i < static_cast<int>(styles.size()) && styles[i] >= 0
            ? " s=\"" + std::to_string(styles[i]) + "\""
            : std::string();
        cells += "<c r=\"" + ref + "\" t=\"str\"" + s + "><v>v</v></c>";
    }
    return "<row r=\"1\">" + cells + "</row>";
}

// A fillId is the position in this list, 0 to 7. Fill 3 is the one other tests rely on: its
// foreground is green and its background FFFFFF00, so a mix-up of the two would show.
const std::string kFills =
    "<fills>"
    "<fill><patternFill patternType=\"none\"/></fill>"
    "<fill><patternFill patternType=\"gray125\"/></fill>"
    "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFF0000\"/><bgColor "
    "indexed=\"64\"/></patternFill></fill>"
    "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FF00FF00\"/><bgColor "
    "rgb=\"FFFFFF00\"/></patternFill></fill>"
    "<fill><patternFill patternType=\"solid\"><bgColor indexed=\"10\"/></patternFill></fill>"
    "<fill><patternFill patternType=\"solid\"><bgColor theme=\"4\"/></patternFill></fill>"
    "<fill><patternFill patternType=\"solid\"><bgColor rgb=\"00000000\"/></patternFill></fill>"
    "<fill><patternFill patternType=\"solid\"> </patternFill></fill>"
    "</fills>";

TEST(XlsxStyles, GivesEachCellFormatItsFillBackground)
{
    // The fillId values include odd ones: " TRUE " counts as 1 and gives gray125, "x" ends up with
    // the default colour, and 20 lies beyond the eight fills and still gives a colour. A theme
    // colour gives the text "null".
    const std::string styles = kFills
        + "<cellStyleXfs count=\"1\"><xf/></cellStyleXfs><cellXfs>"
          "<xf fillId=\"0\"/><xf fillId=\"1\"/><xf fillId=\"2\"/><xf fillId=\"3\"/><xf "
          "fillId=\"4\"/>"
          "<xf fillId=\"5\"/><xf fillId=\"6\"/><xf fillId=\" TRUE \"/><xf fillId=\"x\"/><xf "
          "fillId=\"20\"/><xf/>"
          "</cellXfs>";
    // A1 to K1 use the formats 0 to 10 in order, and L1 has no style, so the expected list can be
    // read cell by cell.
    const std::string sheet = textCells(12, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -1 });
    EXPECT_EQ(backgrounds(qv::test::makeXlsx({ { "S", sheet, {} } }, {}, styles)),
        (std::vector<std::string> { "FFFFFFFF", "gray125", "FFFFFFFF", "FFFFFF00", "FFFF0000",
            "null", "FFFFFFFF", "gray125", "FFFFFFFF", "FF800080", "FFFFFFFF", "FFFFFFFF" }));
}

TEST(XlsxStyles, ACellFormatBeyondTheDefinitionsGivesNoEntry)
{
    const std::string styles = kFills
        + "<cellStyleXfs><xf/></cellStyleXfs><cellXfs><xf fillId=\"0\"/><xf "
          "fillId=\"3\"/></cellXfs>";
    // s="2" is one past the last format: no entry, so B1's entry moves to the front and B1 gets
    // the default.
    const std::string sheet = textCells(2, { 2, 1 });
    EXPECT_EQ(backgrounds(qv::test::makeXlsx({ { "S", sheet, {} } }, {}, styles)),
        (std::vector<std::string> { "FFFFFF00", "FFFFFFFF" }));
    // The sheet gives the missing entry the default style.
    const std::string text =
        qv::test::readFirstSheet(qv::test::makeXlsx({ { "S", sheet, {} } }, {}, styles));
    // Text cells need no number format, so an index beyond the formats does not fail the read as
    // it does for a number.
    EXPECT_EQ(text, "v\tv\n");
}

TEST(XlsxStyles, WithoutCellStyleFormatsOrStylesPartOnlyUnstyledCellsGetTheDefault)
{
    const std::string sheet = textCells(2, { 0, -1 });
    // Format 0 points to fill 3, so A1 would show FFFFFF00 if the format were applied without
    // cellStyleXfs.
    const std::string withoutCellStyleXfs = kFills + "<cellXfs><xf fillId=\"3\"/></cellXfs>";
    EXPECT_EQ(backgrounds(qv::test::makeXlsx({ { "S", sheet, {} } }, {}, withoutCellStyleXfs)),
        (std::vector<std::string> { "FFFFFFFF", "FFFFFFFF" }));
    EXPECT_EQ(backgrounds(qv::test::makeXlsx({ { "S", sheet, {} } })),
        (std::vector<std::string> { "FFFFFFFF", "FFFFFFFF" }));
}

TEST(XlsxStyles, UsesTheFilesPaletteAfterOrInsteadOfTheDefault)
{
    // Colour i ends in i as two hex digits, so a result tells its own index: FF000003 is the
    // file's colour 3.
    auto palette = [](int count) {
        std::string colours = "<colors><indexedColors>";
        for (int i = 0; i < count; ++i) {
            // Eight characters and the closing zero fit easily; two hex digits are enough for
            // counts up to 256.
            char rgb[16];
            std::snprintf(rgb, sizeof rgb, "FF0000%02X", i);
            colours += std::string("<rgbColor rgb=\"") + rgb + "\"/>";
        }
        return colours + "</indexedColors></colors>";
    };
    const std::string fills =
        "<fills><fill><patternFill><bgColor indexed=\"3\"/></patternFill></fill>"
        "<fill><patternFill><bgColor indexed=\"64\"/></patternFill></fill></fills>";
    const std::string xfs =
        "<cellStyleXfs><xf/></cellStyleXfs><cellXfs><xf fillId=\"0\"/><xf fillId=\"1\"/></cellXfs>";
    const std::string sheet = textCells(2, { 0, 1 });
    // Ten colours are added behind the 64 default ones: index 3 remains the default FF00FF00, and
    // index 64 is the file's first colour, FF000000.
    EXPECT_EQ(
        backgrounds(qv::test::makeXlsx({ { "S", sheet, {} } }, {}, palette(10) + fills + xfs)),
        (std::vector<std::string> { "FF00FF00", "FF000000" }));
    // With 64 colours the file's palette stands alone and index 64 lies beyond it.
    EXPECT_EQ(
        backgrounds(qv::test::makeXlsx({ { "S", sheet, {} } }, {}, palette(64) + fills + xfs)),
        (std::vector<std::string> { "FF000003", "FFFFFFFF" }));
}

TEST(XlsxStyles, ColoursReachTheSheetOnlyInsideTheFilledArea)
{
    const std::string styles =
        kFills + "<cellStyleXfs><xf/></cellStyleXfs><cellXfs><xf/><xf fillId=\"3\"/></cellXfs>";
    // Only B1 has text. A1 is empty but lies left of it, so it belongs to the filled area and
    // keeps its colour, while C1 and A2 lie outside and must not widen the sheet.
    const std::string sheet =
        "<row r=\"1\"><c r=\"A1\" s=\"1\" t=\"str\"><v></v></c><c r=\"B1\" t=\"str\"><v>x</v></c>"
        "<c r=\"C1\" s=\"1\"/></row><row r=\"2\"><c r=\"A2\" s=\"1\"/></row>";
    qv::test::TempFolder folder;
    qv::Spreadsheet spreadsheet(
        folder.write("s.xlsx", qv::test::makeXlsx({ { "S", sheet, {} } }, {}, styles)));
    spreadsheet.readSync();
    const qv::Sheet &first = spreadsheet.getFirstSheet();
    // ASSERT, because the style entries below exist only if the sheet has this shape.
    ASSERT_EQ(first.toString(), "\tx\n");
    EXPECT_EQ(first.style[0][0], qv::Style("left", "FF000000", "FFFFFF00", false, false));
    EXPECT_EQ(first.style[0][1], qv::Style::defaultStyle());
}

// A fillId of -1 fails instead of falling back to the default, and so does a styles part without
// cellXfs. The blank in numFmtId=" 1" is an error too, although fillId accepts blanks around its
// value.
TEST(XlsxStyles, FailsOnANegativeFillOrMissingCellFormats)
{
    const std::string sheet = textCells(1, { 0 });
    EXPECT_NE(qv::test::readFirstSheet(
                  qv::test::makeXlsx({ { "S", sheet, {} } }, {},
                      "<cellStyleXfs><xf/></cellStyleXfs><cellXfs><xf fillId=\"-1\"/></cellXfs>"))
                  .find("is negative"),
        std::string::npos);
    EXPECT_NE(qv::test::readFirstSheet(qv::test::makeXlsx({ { "S", sheet, {} } }, {}, "<fonts/>"))
                  .find("has no cellXfs"),
        std::string::npos);
    EXPECT_NE(qv::test::readFirstSheet(qv::test::makeXlsx({ { "S", sheet, {} } }, {},
                                           "<cellXfs><xf numFmtId=\" 1\"/></cellXfs>"))
                  .find("is not an integer"),
        std::string::npos);
}

} // namespace
