/*
 * Builds small ods and xlsx archives, decodes them and compares the text, styles, table names or
 * error message with what is expected. The helpers nest: text() makes a cell, row() wraps cells,
 * table() wraps rows, and makeOds() joins that body with style markup into an archive.
 * readFirstSheet() gives a fault as text beginning with "ERROR: ", so tests of faults compare
 * strings as the others do. Tests that look at styles, several tables or the exception itself use
 * the decoder or Spreadsheet directly.
 */
#include "qv_spreadsheet_decoder_p.h"
#include "qv_workbook_test_support.h"

#include <gtest/gtest.h>

namespace {

using qv::test::makeOds;
using qv::test::readFirstSheet;

// Of these four styles only ce1 gives a colour: ce2 has cell properties without one, ce3 has no
// cell properties and ce4 names the colour transparent. Changing the ffcc00 of ce1 also changes
// the FFFFCC00 expected below.
const std::string kStyles =
    "<style:style style:name=\"ce1\" style:family=\"table-cell\"><style:table-cell-properties "
    "fo:background-color=\"#ffcc00\"/></style:style>"
    "<style:style style:name=\"ce2\" "
    "style:family=\"table-cell\"><style:table-cell-properties/></style:style>"
    "<style:style style:name=\"ce3\" "
    "style:family=\"table-cell\"><style:paragraph-properties/></style:style>"
    "<style:style style:name=\"ce4\" style:family=\"table-cell\"><style:table-cell-properties "
    "fo:background-color=\"transparent\"/></style:style>";

// Nothing is escaped: rows goes in as it stands, which lets a test nest a whole table inside a
// cell.
std::string table(const std::string &rows, const std::string &name = "T")
{
    return "<table:table table:name=\"" + name + "\">" + rows + "</table:table>";
}

// The attributes go right after the closing quote of the value type, so a caller has to begin them
// with a blank. The value is not escaped, so an entity in it reaches the reader as an entity.
std::string text(const std::string &value, const std::string &attributes = {})
{
    return "<table:table-cell office:value-type=\"string\"" + attributes + "><text:p>" + value
        + "</text:p></table:table-cell>";
}

std::string row(const std::string &cells, const std::string &attributes = {})
{
    return "<table:table-row" + attributes + ">" + cells + "</table:table-row>";
}

// A formula matters here only when it is TRUE(): it turns the stored number 1 into true and 0 into
// false, while the formula 1 leaves the number alone. Booleans ignore capitals, and the word no
// counts as false.
TEST(OdsDecoder, ReadsValuesOfEveryKind)
{
    // The expected dates are written for UTC. A value without a zone is shown as it was given,
    // with milliseconds; one with a zone is moved to UTC, so 00:20:30 at +01:00 becomes 23:20:30
    // on the day before, keeps six of its seven fraction digits and ends in Z.
    qv::test::TimeZone zone("UTC");

    // In the number cases 007, +5 and -0 come out as integers, while 5.0 and 1e3 are
    // floating-point and show a fraction: 5.0 and 1000.0. The value 1234567890123456789 fits a
    // signed 64-bit integer and so keeps all its digits; 1.0000000000000001 is nearer to 1 than to
    // the next double and is shown as 1.0.
    static const struct
    {
        const char *name;
        const char *cell;
        // Leaves out the last tab, the word end and the line feed, which the loop adds. A tab
        // inside a text shows as &tab; and a line break as &hrt;, so a plain tab here separates
        // two cells. Carriage return plus line feed makes one break, not two.
        const char *expected;
    } cases[] = {
        { "two paragraphs",
            "<table:table-cell><text:p>a</text:p><text:p>b</text:p></table:table-cell>",
            "a&hrt;b" },
        { "space element and span",
            "<table:table-cell><text:p>a<text:s/>b "
            "<text:span>c</text:span></text:p></table:table-cell>",
            "ab c" },
        { "float integer", "<table:table-cell office:value-type=\"float\" office:value=\"3\"/>",
            "3" },
        { "float fraction", "<table:table-cell office:value-type=\"float\" office:value=\"3.5\"/>",
            "3.5" },
        // Numbers are written out as parsed: a text in its shortest form stands as it is, any
        // other is rewritten.
        { "float with a trailing zero",
            "<table:table-cell office:value-type=\"float\" office:value=\"1.50\"/>", "1.5" },
        { "float whole with a point",
            "<table:table-cell office:value-type=\"float\" office:value=\"5.0\"/>", "5.0" },
        { "float with leading zeros",
            "<table:table-cell office:value-type=\"float\" office:value=\"007\"/>", "7" },
        { "float negative zero",
            "<table:table-cell office:value-type=\"float\" office:value=\"-0\"/>", "0" },
        { "float with a plus sign",
            "<table:table-cell office:value-type=\"float\" office:value=\"+5\"/>", "5" },
        { "float with an exponent",
            "<table:table-cell office:value-type=\"float\" office:value=\"1e3\"/>", "1000.0" },
        { "float below a millionth",
            "<table:table-cell office:value-type=\"float\" office:value=\"0.0000001\"/>", "1e-7" },
        { "float of a millionth",
            "<table:table-cell office:value-type=\"float\" office:value=\"-0.000001\"/>",
            "-0.000001" },
        { "float of seventeen significant digits",
            "<table:table-cell office:value-type=\"float\" "
            "office:value=\"0.30000000000000004\"/>",
            "0.30000000000000004" },
        { "float of seventeen digits rounded",
            "<table:table-cell office:value-type=\"float\" "
            "office:value=\"1.0000000000000001\"/>",
            "1.0" },
        { "float of fifteen significant digits",
            "<table:table-cell office:value-type=\"float\" office:value=\"123456789.012345\"/>",
            "123456789.012345" },
        { "integer of nineteen digits",
            "<table:table-cell office:value-type=\"float\" "
            "office:value=\"1234567890123456789\"/>",
            "1234567890123456789" },
        { "percentage keeps its fraction",
            "<table:table-cell office:value-type=\"percentage\" office:value=\"0.25\"/>", "0.25" },
        { "currency", "<table:table-cell office:value-type=\"currency\" office:value=\"-2\"/>",
            "-2" },
        { "TRUE() formula with 1",
            "<table:table-cell table:formula=\"of:=TRUE()\" office:value-type=\"float\" "
            "office:value=\"1\"/>",
            "true" },
        { "TRUE() formula with 0",
            "<table:table-cell table:formula=\"of:=TRUE()\" office:value-type=\"float\" "
            "office:value=\"0\"/>",
            "false" },
        { "other formula keeps the number",
            "<table:table-cell table:formula=\"of:=1\" office:value-type=\"float\" "
            "office:value=\"1\"/>",
            "1" },
        { "boolean in capitals",
            "<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"TRUE\"/>",
            "true" },
        { "boolean false",
            "<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"no\"/>",
            "false" },
        { "time",
            "<table:table-cell office:value-type=\"time\" office:time-value=\"PT13H45M30.5S\"/>",
            "13:45:30.5" },
        { "date and time",
            "<table:table-cell office:value-type=\"date\" "
            "office:date-value=\"2024-03-15T10:20:30\"/>",
            "2024-03-15T10:20:30.000" },
        { "date only",
            "<table:table-cell office:value-type=\"date\" office:date-value=\"2024-03-15\"/>",
            "2024-03-15T00:00:00.000" },
        { "year before 0",
            "<table:table-cell office:value-type=\"date\" office:date-value=\"-0044-03-15\"/>",
            "-000044-03-15T00:00:00.000" },
        { "year past 9999",
            "<table:table-cell office:value-type=\"date\" "
            "office:date-value=\"+123456-12-31T23:59:58\"/>",
            "+123456-12-31T23:59:58.000" },
        { "date with zone",
            "<table:table-cell office:value-type=\"date\" "
            "office:date-value=\"2024-03-15T00:20:30.1234567+01:00\"/>",
            "2024-03-14T23:20:30.123456Z" },
        { "entities taken straight from the bytes",
            "<table:table-cell office:value-type=\"string\"><text:p>a &amp; b &lt;c&gt; "
            "&quot;d&quot; &apos;e&apos;</text:p><text:p/></table:table-cell>",
            "a & b <c> \"d\" 'e'&hrt;" },
        { "entities past the first eight bytes",
            "<table:table-cell office:value-type=\"string\"><text:p>0123456789abcdef &amp; "
            "0123456789 &lt;x&gt;</text:p></table:table-cell>",
            "0123456789abcdef & 0123456789 <x>" },
        { "character references and attributes in another order",
            "<table:table-cell   office:value-type='string'><text:p>&#65;&#x42;&#13;&#10;"
            "c</text:p></table:table-cell>",
            "AB&hrt;c" },
        // A text read straight from the bytes is stored as it stands only when a sheet shows it
        // so: blanks at the ends, tabs and line feeds (in the first eight bytes or past them), a
        // soft hyphen first and characters beyond ASCII at the ends take the conversion.
        { "blanks at the ends of a text",
            "<table:table-cell office:value-type=\"string\"><text:p>  a b  </text:p>"
            "</table:table-cell>",
            "a b" },
        { "tab and line feed written out",
            "<table:table-cell><text:p>a\tb</text:p></table:table-cell>"
            "<table:table-cell><text:p>0123456789\tab\ncd</text:p></table:table-cell>",
            "a&tab;b\t0123456789&tab;ab&hrt;cd" },
        { "soft hyphen first and accents at the ends",
            "<table:table-cell><text:p>\xC2\xAD"
            "ab</text:p></table:table-cell>"
            "<table:table-cell><text:p>\xC3\xA9t\xC3\xA9</text:p></table:table-cell>",
            "ab\t\xC3\xA9t\xC3\xA9" },
        { "covered cell with a paragraph",
            "<table:covered-table-cell><text:p>under</text:p></table:covered-table-cell>",
            "under" },
        { "text stored in an attribute is not read",
            "<table:table-cell office:value-type=\"string\" office:string-value=\"x\"/>", "" },
    };

    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The filled cell after the tested one keeps the columns before it: without it, a case
        // that reads as empty would leave only trailing emptiness, which the sheet drops. The
        // unread attribute thus gives a tab and end.
        const std::string body = table(row(std::string(c.cell) + text("end")));
        EXPECT_EQ(readFirstSheet(makeOds(kStyles, body), "book.ods"),
            std::string(c.expected) + "\tend\n");
    }
}

TEST(OdsDecoder, WritesOutRepeatsAndDropsTrailingEmptiness)
{
    // The last row asks for 16384 columns by 1048000 rows, some 17 billion cells, yet has to pass
    // because all are empty and at the end. The error test below repeats filled cells fewer times
    // and is refused, so the limit cannot go by the written counts alone.
    const std::string body = table(
        row(text("a", " table:number-columns-repeated=\"3\" table:style-name=\"ce1\""))
        + row(text("b"), " table:number-rows-repeated=\"2\"")
        + row("<table:table-cell table:style-name=\"ce1\" table:number-columns-repeated=\"2\"/>"
            + text("c")
            + "<table:table-cell table:style-name=\"ce1\" table:number-columns-repeated=\"2\"/>")
        + row("<table:table-cell table:number-columns-repeated=\"16384\"/>",
            " table:number-rows-repeated=\"1048000\""));
    qv::test::TempFolder folder;
    qv::Spreadsheet spreadsheet(folder.write("s.ods", makeOds(kStyles, body)));
    spreadsheet.readSync();
    const qv::Sheet &sheet = spreadsheet.getFirstSheet();
    // The three copies of a set the width to 3, so both b rows are filled up with two empty cells.
    // The coloured empty cells after c go although they have a style: colour alone does not make a
    // cell count at the end of a row.
    EXPECT_EQ(sheet.toString(), "a\ta\ta\nb\t\t\nb\t\t\n\t\tc\n");
    const qv::Style yellow("left", "FF000000", "FFFFCC00", false, false);
    // Styles are indexed by row, then column. Column 2 is the last of the three repeated cells, so
    // the repeat has to copy the style along with the text.
    EXPECT_EQ(sheet.style[0][2], yellow);
    // Coloured empty cells before a filled one keep their colour.
    EXPECT_EQ(sheet.style[3][0], yellow);
    EXPECT_EQ(sheet.style[3][1], yellow);
    EXPECT_EQ(sheet.style[3][2], qv::Style::defaultStyle());
    EXPECT_EQ(sheet.style[1][0], qv::Style::defaultStyle());
}

TEST(OdsDecoder, TakesColoursFromAutomaticCellStylesOnly)
{
    // Only d names a style with a fill. The style Named is not among kStyles, and that is no
    // error: the cell gets the default background.
    const std::string body = table(row(text("a", " table:style-name=\"ce2\"")
        + text("b", " table:style-name=\"ce3\"") + text("c", " table:style-name=\"Named\"")
        + text("d", " table:style-name=\"ce1\"") + text("e", " table:style-name=\"ce4\"")));
    auto decoder = qv::SpreadsheetDecoder::decodeBytes(makeOds(kStyles, body));
    const qv::SheetCells &cells = *decoder->tables().begin()->second.cells;
    ASSERT_EQ(cells.cellCount(0), 5u);
    EXPECT_EQ(cells.style(0, 0), qv::Style::defaultStyle());
    EXPECT_EQ(cells.style(0, 1).backgroundColor(), "FFFFFFFF");
    EXPECT_EQ(cells.style(0, 2).backgroundColor(), "FFFFFFFF");
    EXPECT_EQ(cells.style(0, 3).backgroundColor(), "FFFFCC00");
    EXPECT_EQ(cells.style(0, 4).backgroundColor(), "FFFFFFFF"); // transparent: no fill of its own
}

TEST(OdsDecoder, TakesStylesWrittenAfterTheTables)
{
    // Styles count wherever they stand: a style after a table still colours its cells, and of
    // two styles of one name the later one wins.
    const std::string body =
        table(row(text("a", " table:style-name=\"late\"") + text("b", " table:style-name=\"ce1\"")))
        + "<style:style style:name=\"late\" style:family=\"table-cell\">"
          "<style:table-cell-properties fo:background-color=\"#00ff00\"/></style:style>"
          "<style:style style:name=\"ce1\" style:family=\"table-cell\">"
          "<style:table-cell-properties fo:background-color=\"#0000ff\"/></style:style>"
        + table(row(text("c", " table:style-name=\"late\"")), "U");
    auto decoder = qv::SpreadsheetDecoder::decodeBytes(makeOds(kStyles, body));
    // Checked first and fatally, since the result of find() is dereferenced below without a test.
    ASSERT_EQ(decoder->tables().keys(), (std::vector<std::string> { "T", "U" }));
    const qv::SheetCells &first = *decoder->tables().begin()->second.cells;
    EXPECT_EQ(first.style(0, 0).backgroundColor(), "FF00FF00");
    // kStyles gives ce1 the colour ffcc00, and the blue ce1 comes only after this cell. Colours
    // can therefore be settled only once later styles are known; one fixed while reading the cell
    // would give FFFFCC00.
    EXPECT_EQ(first.style(0, 1).backgroundColor(), "FF0000FF");
    EXPECT_EQ(decoder->tables().find("U")->cells->style(0, 0).backgroundColor(), "FF00FF00");
}

TEST(OdsDecoder, GivesTheRowsOfANestedTableToEveryTableAroundThem)
{
    // Rows below a table are its rows, in the order in which they begin, also those of a table
    // nested in one of its cells (its last, empty row is no longer the last here); the nested
    // table is a table of its own too.
    const std::string inner = table(
        row(text("b1")) + row("", " table:number-rows-repeated=\"2\"") + row(text("b2")) + row(""),
        "B");
    const std::string body =
        table(row(text("a1") + "<table:table-cell>" + inner + "</table:table-cell>" + text("a1c"))
            + row(text("a2")));
    auto decoder = qv::SpreadsheetDecoder::decodeBytes(makeOds({}, body));
    ASSERT_EQ(decoder->tables().keys(), (std::vector<std::string> { "T", "B" }));
    // Seven rows: a1, then b1, the two repeated empty rows, b2 and the last empty row of the inner
    // table, then a2. The first row has three cells, so the others are filled up to three.
    EXPECT_EQ(qv::SpreadsheetDecoder::toSheet(*decoder->tables().find("T")).toString(),
        "a1\t\ta1c\nb1\t\t\n\t\t\n\t\t\nb2\t\t\n\t\t\na2\t\t\n");
    // On its own the inner table is one column wide and has four rows: the two empty rows before
    // b2 stay, the one after it goes.
    EXPECT_EQ(
        qv::SpreadsheetDecoder::toSheet(*decoder->tables().find("B")).toString(), "b1\n\n\nb2\n");
}

TEST(OdsDecoder, CountsAnEmptyParagraphAsFilled)
{
    const std::string body = table(
        row(text("a")) + row("<table:table-cell/><table:table-cell><text:p/></table:table-cell>"),
        "  Named  ");
    auto decoder = qv::SpreadsheetDecoder::decodeBytes(makeOds({}, body));
    ASSERT_EQ(decoder->tables().keys(), std::vector<std::string> { "Named" });
    const qv::SpreadsheetTable &t = decoder->tables().begin()->second;
    // Were the empty paragraph ignored, only a would count and both sizes would be 1. It makes the
    // second row and the second column part of the table.
    EXPECT_EQ(t.maxRows, 2u);
    EXPECT_EQ(t.maxCols, 2u);
}

TEST(OdsDecoder, FailsWithAClearError)
{
    // In the last case neither count is refused for itself: it is the product, 10001 rows by 10000
    // columns or about 100 million cells, that goes too far.
    static const struct
    {
        const char *name;
        std::string body;
        // A fragment to be found anywhere in the message. The tab case quotes its value with a
        // blank because XML turns a literal tab in an attribute into one.
        const char *error;
    } cases[] = {
        { "float without value", table(row("<table:table-cell office:value-type=\"float\"/>")),
            "'office:value' is missing" },
        { "value not a number",
            table(row("<table:table-cell office:value-type=\"float\" office:value=\"x\"/>")),
            "is not a number" },
        { "tab far into a value, read as a blank",
            table(row("<table:table-cell office:value-type=\"float\" "
                      "office:value=\"12345678\t9\"/>")),
            "The value '12345678 9' of" },
        { "date not a date",
            table(row(
                "<table:table-cell office:value-type=\"date\" office:date-value=\"2024-13-01\"/>")),
            "is not a date" },
        { "time too short",
            table(row("<table:table-cell office:value-type=\"time\" office:time-value=\"PT\"/>")),
            "is too short" },
        { "repeat not an integer", table(row(text("a", " table:number-columns-repeated=\"two\""))),
            "is not an integer" },
        { "table without name", "<table:table>" + row(text("a")) + "</table:table>",
            "has no name" },
        { "unknown entity in a paragraph", table(row(text("a &nbsp; b"))),
            "the unknown entity '&nbsp;'" },
        { "attribute given twice",
            table(row("<table:table-cell table:style-name=\"a\" table:style-name=\"a\"/>")),
            "is given twice" },
        { "other attribute given twice",
            table(row("<table:table-cell table:x=\"a\" office:value-type=\"string\" "
                      "table:x=\"b\"><text:p>a</text:p></table:table-cell>")),
            "is given twice" },
        { "style without family", "", "" },
        { "hostile column repeat",
            table(row(text("a", " table:number-columns-repeated=\"100000000\""))),
            "refused as unsafe" },
        { "hostile row repeat", table(row(text("a"), " table:number-rows-repeated=\"2000000000\"")),
            "refused as unsafe" },
        { "hostile width times height",
            table(row(text("a", " table:number-columns-repeated=\"10000\""))
                + row(text("b"), " table:number-rows-repeated=\"10000\"")),
            "refused as unsafe" },
    };

    for (const auto &c : cases) {
        // The style case has no body: its fault belongs in the style markup, which this loop
        // passes as empty, so it is checked after the loop.
        if (c.body.empty()) {
            continue;
        }
        SCOPED_TRACE(c.name);
        const std::string actual = readFirstSheet(makeOds({}, c.body), "x.ods");
        EXPECT_NE(actual.find(c.error), std::string::npos) << actual;
    }
    EXPECT_NE(
        readFirstSheet(makeOds("<style:style style:name=\"a\"/>", table(row(text("a")))), "x.ods")
            .find("has no family"),
        std::string::npos);
    // The mimetype alone settles that this is an ods file. Its content.xml is absent, and the
    // error is that of a document without a root element.
    EXPECT_NE(readFirstSheet(qv::test::makeZip({ { "mimetype",
                                 "application/vnd.oasis.opendocument.spreadsheet", true } }),
                  "x.ods")
                  .find("Expected a single root element"),
        std::string::npos);
}

TEST(SpreadsheetDecoder, DetectsTheFormatByTheArchivesContents)
{
    // Each archive gets the other format's file extension, so a choice by name would fail both
    // reads.
    const std::string ods = makeOds({}, table(row(text("from ods"))));
    EXPECT_EQ(readFirstSheet(ods, "named.xlsx"), "from ods\n");
    const std::string xlsx = qv::test::makeXlsx(
        { { "S", "<row r=\"1\"><c r=\"A1\" t=\"str\"><v>from xlsx</v></c></row>", {} } });
    EXPECT_EQ(readFirstSheet(xlsx, "named.ods"), "from xlsx\n");

    const std::string unsupported = "ERROR: Unsupported operation: Spreadsheet format unsupported";
    auto xlsxEntries = qv::test::xlsxEntries({ { "S", "", {} } });
    // A mimetype outweighs the xlsx parts: the same entries with the type of a text document added
    // are no longer read as a workbook.
    auto withTextMimetype = xlsxEntries;
    withTextMimetype.push_back({ "mimetype", "application/vnd.oasis.opendocument.text", true });
    EXPECT_EQ(readFirstSheet(qv::test::makeZip(withTextMimetype)), unsupported);
    EXPECT_EQ(readFirstSheet(qv::test::makeZip(
                  { { "mimetype", "application/vnd.oasis.opendocument.spreadsheet\n", true },
                      { "content.xml", "<a/>" } })),
        unsupported);
    EXPECT_EQ(readFirstSheet(qv::test::makeZip({ { "other.xml", "<a/>" } })), unsupported);
    // readFirstSheet() gives only text, so the type of the exception is checked here. message()
    // leaves out the words "Unsupported operation: " that stand in the full text above.
    try {
        qv::SpreadsheetDecoder::decodeBytes(qv::test::makeZip({ { "other.xml", "<a/>" } }));
        FAIL();
    } catch (const qv::UnsupportedOperationError &error) {
        EXPECT_EQ(error.message(), "Spreadsheet format unsupported");
    }
}

TEST(SpreadsheetDecoder, RefusesWhatIsNotAZipArchive)
{
    const std::string xlsx =
        qv::test::makeXlsx({ { "S", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>", {} } });
    // The message names the file, which the log of a run shows on its own.
    for (const std::string &bytes : { std::string("just text"), std::string() }) {
        const std::string result = readFirstSheet(bytes, "week 12.xlsx");
        EXPECT_EQ(result.rfind("ERROR: The file '", 0), 0u) << result;
        EXPECT_NE(result.find("/week 12.xlsx' is not a readable zip archive: "), std::string::npos)
            << result;
    }
    // A zip archive's directory stands at its end, so the first half has none. Only the prefix is
    // checked, not the wording.
    EXPECT_EQ(readFirstSheet(xlsx.substr(0, xlsx.size() / 2)).rfind("ERROR: ", 0), 0u);
    // Damage every byte of the compressed data in turn; each read fails cleanly or succeeds.
    for (std::size_t i = 30; i < xlsx.size(); i += 7) {
        // Each turn starts from the intact archive, so a read meets one changed byte. The
        // positions step by seven up to the end, past the compressed data.
        std::string damaged = xlsx;
        damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
        const std::string result = readFirstSheet(damaged);
        // Damage to a field that the reader does not use may go unnoticed, so the right value
        // passes too; a wrong value fails.
        EXPECT_TRUE(result == "1\n" || result.rfind("ERROR: ", 0) == 0) << result;
    }
}

TEST(SpreadsheetDecoder, WritesValuesAsTexts)
{
    static const struct
    {
        // The type held decides the text: the integer 3 gives 3, the double 3.0 gives 3.0. Doubles
        // are written plainly from 0.000001 up to below 1e21, so 123456789012345680000.0 has no
        // exponent, while 0.00000015 gives 1.5e-7. A double keeps the sign of a negative zero.
        qv::CellValue value;
        const char *text;
    } cases[] = {
        { std::int64_t(3), "3" },
        { 3.0, "3.0" },
        { 0.1, "0.1" },
        { 1e21, "1e+21" },
        { 0.00000015, "1.5e-7" },
        { 0.000001, "0.000001" },
        { 123456789012345680000.0, "123456789012345680000.0" },
        { -1.5, "-1.5" },
        { -0.0, "-0.0" },
        { true, "true" },
        { false, "false" },
        { std::monostate(), "" },
        { std::string("t"), "t" },
        { std::int64_t(-42), "-42" },
        { 1.0 / 0.0, "Infinity" },
        { -1.0 / 0.0, "-Infinity" },
        { 0.0 / 0.0, "NaN" },
        { 1e-7, "1e-7" },
        { 1.2345e22, "1.2345e+22" },
    };

    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // cellText() is handed an rvalue and may take the text out of it; the cases are const, so
        // it gets a copy.
        qv::CellValue copy = c.value;
        EXPECT_EQ(qv::cellText(std::move(copy)), c.text);
    }
}

} // namespace
