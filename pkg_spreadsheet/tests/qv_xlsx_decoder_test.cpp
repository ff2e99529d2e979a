/*
 * Builds small workbooks in memory from XML fragments, reads them back and compares the result
 * with the text expected. Cells are joined into rows, makeXlsx packs them with optional shared
 * strings and styles, and readFirstSheet returns one string: tabs between cells, a line break
 * after a row, or a message starting with "ERROR: ". Tests that show dates set a TimeZone before
 * the read, because the texts depend on local time. Two tests spell the same content in two ways
 * to hold two parsing routes together, and the last two call the helpers for references and
 * numbers directly.
 */
#include "qv_text_p.h"
#include "qv_workbook_test_support.h"
#include "qv_xlsx_decoder_p.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace {

using qv::test::makeXlsx;
using qv::test::readFirstSheet;

// One table entry: sheetData holds only the row elements, and check() decides from the start of
// expected whether the read has to succeed or fail.
struct Case
{
    const char *name;
    std::string sheetData;
    std::string expected; // the first sheet's text, or the start of "ERROR: ..." / a part of it
};

// A cell with t="s" names one of these by its position from 0. The six items take the indexes 0 to
// 5, so 6 is the first one out of range. Item 1 joins its runs to "ab c" and item 2 reads as "xy",
// phonetic text included. Adding an item here moves that limit and breaks the out-of-range case.
const std::string kStrings =
    "<si><t>zero</t></si>"
    "<si><r><t>a</t></r><r><t xml:space=\"preserve\">b </t></r><r><t>c</t></r></si>"
    "<si><t>x</t><rPh sb=\"0\" eb=\"1\"><t>y</t></rPh></si>"
    "<si><t>keep_x000D_this</t></si>"
    "<si><t></t></si>"
    "<si/>";

// The s attribute of a cell is the position of an xf in cellXfs, not a numFmtId: s="1" is the
// built-in format 14, s="3" is the format 164 with the code 0.0, and s="9" is General. There are
// eleven xf elements, 0 to 10, and the last names no format, so s="11" is the first index beyond
// them.
const std::string kNumberStyles =
    "<numFmts count=\"4\">"
    "<numFmt numFmtId=\"164\" formatCode=\"0.0\"/>"
    "<numFmt numFmtId=\"165\" formatCode=\"#,##0.00\"/>"
    "<numFmt numFmtId=\"166\" formatCode=\"yyyy-mm-dd\"/>"
    "<numFmt numFmtId=\"167\" formatCode=\"dd/mm/yyyy\"/>"
    "<numFmt numFmtId=\"168\" formatCode=\"hh:mm:ss\"/>"
    "<numFmt numFmtId=\"169\" formatCode=\"@\"/>"
    "<numFmt numFmtId=\"170\" formatCode=\"General\"/>"
    "</numFmts>"
    "<cellXfs>"
    "<xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"21\"/>"
    "<xf numFmtId=\"164\"/><xf numFmtId=\"165\"/><xf numFmtId=\"166\"/>"
    "<xf numFmtId=\"167\"/><xf numFmtId=\"168\"/><xf numFmtId=\"169\"/>"
    "<xf numFmtId=\"170\"/><xf/>"
    "</cellXfs>";

// The cells go in as raw XML, and the number need not match their references, which lets a test
// write rows that contradict themselves.
std::string row(int number, const std::string &cells)
{
    return "<row r=\"" + std::to_string(number) + "\">" + cells + "</row>";
}

// The attributes follow the closing quote of r directly, so they must begin with a blank: "
// t=\"s\"" gives <c r="A1" t="s">. The value is not escaped, so entities have to be written out by
// the caller.
std::string cell(
    const std::string &ref, const std::string &value, const std::string &attributes = {})
{
    return "<c r=\"" + ref + "\"" + attributes + "><v>" + value + "</v></c>";
}

// The XML with one more blank after the element name of every opening, which takes the element
// off the reader's plain paths.
std::string withBlankAfter(std::string xml, const std::string &opening)
{
    // The end of the name inside the opening: 2 for "<c " and 3 for "<si>", which turn into "<c  "
    // and "<si >".
    const std::size_t nameEnd = opening.find_first_of(" >");
    // The search resumes behind the opening and the blank just put in. Resuming at the same place
    // would find "<c " there again and never end.
    for (std::size_t at = xml.find(opening); at != std::string::npos;
         at = xml.find(opening, at + opening.size() + 1)) {
        xml.insert(at + nameEnd, " ");
    }
    return xml;
}

// For a failure only the prefix and one part of the message have to match, so the rest of the
// wording may change without touching the tables.
void check(const Case &c, const std::string &actual)
{
    SCOPED_TRACE(c.name);
    // rfind with position 0 can match only at the start, so this is a test for the prefix.
    if (c.expected.rfind("ERROR: ", 0) == 0) {
        EXPECT_EQ(actual.rfind("ERROR: ", 0), 0u) << actual;
        // Skips the seven characters of "ERROR: " and looks for the rest anywhere in the message,
        // since names and indexes may stand before it.
        EXPECT_NE(actual.find(c.expected.substr(7)), std::string::npos) << actual;
    } else {
        EXPECT_EQ(actual, c.expected);
    }
}

// Positions come from the references and row numbers, and gaps are filled: B3 alone gives two
// blank rows of two cells above it. What comes out of order is appended instead of moved back, so
// C1 followed by A1 shows as "\t\t3\t1".
TEST(XlsxDecoder, ReadsRowsCellsAndValues)
{
    qv::test::TimeZone zone("UTC");
    // The last three entries guard the size of the grid. XFD1 and A2000 together would span 16384
    // columns by 2000 rows, which is 32,768,000 cells for two values.
    const Case cases[] = {
        { "gap cells", row(1, cell("A1", "1") + cell("C1", "3")), "1\t\t3\n" },
        { "first row numbered 3", row(3, cell("B3", "1")), "\t\n\t\n\t1\n" },
        { "row 4 after row 1 and an empty row 2",
            row(1, cell("A1", "1")) + "<row r=\"2\"/>" + row(4, cell("A4", "4")), "1\n\n\n4\n" },
        { "row number not larger than the rows held",
            row(2, cell("A2", "1")) + row(1, cell("A1", "2")), "\n1\n2\n" },
        { "cell without children adds nothing", row(1, "<c r=\"B1\" s=\"0\"/>" + cell("C1", "5")),
            "\t\t5\n" },
        { "cell not after the entries held is appended", row(1, cell("C1", "3") + cell("A1", "1")),
            "\t\t3\t1\n" },
        { "shared strings, rich text and phonetic runs",
            row(1,
                cell("A1", "0", " t=\"s\"") + cell("B1", "1", " t=\"s\"")
                    + cell("C1", "2", " t=\"s\"")),
            "zero\tab c\txy\n" },
        { "escape stays", row(1, cell("A1", "3", " t=\"s\"")), "keep_x000D_this\n" },
        { "booleans",
            row(1,
                cell("A1", "1", " t=\"b\"") + cell("B1", "0", " t=\"b\"")
                    + cell("C1", "true", " t=\"b\"")),
            "true\tfalse\tfalse\n" },
        { "error and formula texts",
            row(1, cell("A1", "#DIV/0!", " t=\"e\"") + cell("B1", "x y", " t=\"str\"")),
            "#DIV/0!\tx y\n" },
        { "inline string keeps its first run",
            row(1,
                "<c r=\"A1\" t=\"inlineStr\"><is><r><t>first</t></r><r><t>second</t></r></is></c>"),
            "first\n" },
        { "numbers",
            row(1,
                cell("A1", "3") + cell("B1", "3.0") + cell("C1", "0.1") + cell("D1", "1E21")
                    + cell("E1", "1.5e-7") + cell("F1", "-12")),
            "3\t3.0\t0.1\t1e+21\t1.5e-7\t-12\n" },
        { "formula with cached value", row(1, "<c r=\"A1\"><f>1+1</f><v>2</v></c>"), "2\n" },
        { "entities resolved, CDATA ignored",
            row(1, "<c r=\"A1\" t=\"str\"><v>a&amp;b&#x41;<![CDATA[zz]]>&lt;</v></c>"), "a&bA<\n" },
        { "first v only", row(1, "<c r=\"A1\" t=\"str\"><v>one</v><v>two</v></c>"), "one\n" },
        { "lower-case reference", row(12, cell("ab12", "7")),
            [] {
                // The column ab is 1 * 26 + 2 = 28, so 27 tabs stand before the value. The 11 rows
                // above it are filled to the same width, hence 27 tabs in them too.
                std::string rows;
                for (int i = 0; i < 11; ++i) {
                    rows += std::string(27, '\t') + "\n";
                }
                return rows + std::string(27, '\t') + "7\n";
            }() },
        { "type d is read as a number", row(1, cell("A1", "2024-01-01", " t=\"d\"")),
            "ERROR: is not a number" },
        { "reference without row number", row(1, cell("A", "1")), "ERROR: has no row number" },
        { "cell without reference", row(1, "<c><v>1</v></c>"), "ERROR: without a reference" },
        { "row without number", "<row>" + cell("A1", "1") + "</row>",
            "ERROR: A row without a number" },
        { "row number not an integer", "<row r=\"1x\">" + cell("A1", "1") + "</row>",
            "ERROR: is not an integer" },
        { "shared string out of range", row(1, cell("A1", "6", " t=\"s\"")),
            "ERROR: The shared string index '6' of the cell 'A1' of the sheet 'Data'" },
        { "shared string index not an integer", row(1, cell("A1", "x", " t=\"s\"")),
            "ERROR: is out of range" },
        { "cell with children but no v", row(1, "<c r=\"A1\" t=\"s\"><f>x</f></c>"),
            "ERROR: has no value (v)" },
        { "white space is a child node", row(1, "<c r=\"A1\"> </c>"), "ERROR: has no value (v)" },
        { "inline string without t", row(1, "<c r=\"A1\" t=\"inlineStr\"><is/></c>"),
            "ERROR: has no text (t)" },
        { "number with style but no styles part", row(1, cell("A1", "1", " s=\"0\"")),
            "ERROR: has no cell format" },
        { "not well-formed", row(1, "<c r=\"A1\"><v>1</c>"), "ERROR: is not well-formed XML" },
        { "unknown entity", row(1, "<c r=\"A1\" t=\"str\"><v>&nbsp;</v></c>"),
            "ERROR: unknown entity" },
        { "invalid UTF-8", row(1, "<c r=\"A1\" t=\"str\"><v>\xE9</v></c>"),
            "ERROR: not valid UTF-8" },
        { "hostile column", row(1, cell("ZZZZZZZZZZZZ1", "1")), "ERROR: refused as unsafe" },
        { "hostile row number", row(100000000, cell("A100000000", "1")),
            "ERROR: refused as unsafe" },
        { "hostile width and height", row(1, cell("XFD1", "1")) + row(2000, cell("A2000", "1")),
            "ERROR: refused as unsafe" },
    };
    // The book has shared strings but no styles part. That is why a number with s="0" has to fail
    // here, while numbers without a style read normally.
    for (const Case &c : cases) {
        check(c, readFirstSheet(makeXlsx({ { "Data", c.sheetData, {} } }, kStrings)));
    }
}

// Cells in the plainest form are taken straight from the bytes; the same cells with one more
// blank after "<c" go through the scanner's node-by-node path. Both must read alike, faults
// included (their byte offsets aside).
TEST(XlsxDecoder, ReadsPlainCellsAsTheScannerDoes)
{
    // Simple cells are mixed with ones that leave the simplest form in one respect: single quotes,
    // an additional attribute, an entity, text outside ASCII, a blank after v, or a formula after
    // the value. They must all be readable, because they share one row and a single fault would
    // turn the whole text into an error.
    const std::string cells[] = {
        "<c r=\"A1\" t=\"s\"><v>0</v></c>",
        "<c t=\"str\" r=\"B1\"><v>x 'y' \"z\"</v></c>",
        "<c s=\"9\" t=\"n\" r=\"C1\"><v>2.50</v></c>",
        "<c r=\"D1\"/>",
        "<c r=\"E1\" s=\"9\"></c>",
        "<c r=\"F1\" t=\"str\"><v></v></c>",
        "<c r=\"G1\" t=\"b\"><v>1</v></c>",
        "<c r=\"H1\" t=\"inlineStr\"><is><t>in</t></is></c>",
        "<c r=\"I1\"><v>3</v><f>1+2</f></c>",
        "<c r=\"J1\" t=\"str\"><v>a&amp;b</v></c>",
        "<c r='K1' t=\"str\"><v>q</v></c>",
        "<c r=\"L1\" t=\"str\"><v> \xc3\xa9 \xc3\xbc </v></c>",
        "<c r=\"M1\" cm=\"1\"><v>7</v></c>",
        "<c r=\"N1\" t=\"s\"><v>1</v> </c>",
        "<c r=\"O1\" t=\"e\"><v>#N/A</v></c>",
        "<c r=\"P1\" t=\"str\"><v>tab\there</v></c>",
        "<c r=\"R1\" t=\"s\"/>",
        "<c r=\"19\"><v>1</v></c>",
    };
    // Each of these has to stop the read: a repeated attribute, a wrong end tag, an index beyond
    // the six strings, a style that is not an integer, a bare "<" in a value, a missing reference,
    // and a tab inside a reference.
    const std::string faults[] = {
        "<c r=\"A2\" r=\"B2\"><v>1</v></c>",
        "<c r=\"A2\"><v>1</v></d>",
        "<c r=\"A2\" t=\"s\"><v>99</v></c>",
        "<c r=\"A2\" s=\"x\"><v>1</v></c>",
        "<c r=\"A2\"><v>1<2</v></c>",
        "<c t=\"s\"><v>1</v></c>",
        "<c r=\"A\t2\"><v>1</v></c>",
    };
    auto spaced = [](const std::string &xml) { return withBlankAfter(xml, "<c "); };
    // The added blanks move everything behind them, so the same fault is reported at another byte.
    // The message is cut where the offset begins; one without an offset stays whole.
    auto withoutOffsets = [](std::string text) {
        const std::size_t at = text.find(" (at byte ");
        return at == std::string::npos ? text : text.substr(0, at);
    };
    std::string all;
    for (const std::string &c : cells) {
        all += c;
    }
    const std::string plainBytes =
        makeXlsx({ { "Data", row(1, all), {} } }, kStrings, kNumberStyles);
    const std::string plain = readFirstSheet(plainBytes);
    // Needed besides the comparison below, because two reads that failed alike would also be
    // equal.
    EXPECT_EQ(plain.rfind("ERROR", 0), std::string::npos) << plain;
    EXPECT_EQ(plain,
        readFirstSheet(makeXlsx({ { "Data", spaced(row(1, all)), {} } }, kStrings, kNumberStyles)));
    for (const std::string &fault : faults) {
        SCOPED_TRACE(fault);
        // The fault comes after a full row of good cells, so it is met when the reader has already
        // taken many cells by the route under test.
        const std::string data = row(1, all) + row(2, fault);
        const std::string bytes = makeXlsx({ { "Data", data, {} } }, kStrings, kNumberStyles);
        const std::string message = readFirstSheet(bytes);
        EXPECT_EQ(message.rfind("ERROR: ", 0), 0u) << message;
        // Both rows are respaced, so the good cells ahead of the fault take the other route as
        // well.
        EXPECT_EQ(withoutOffsets(message),
            withoutOffsets(readFirstSheet(
                makeXlsx({ { "Data", spaced(data), {} } }, kStrings, kNumberStyles))));
    }
}

// Shared strings in the plainest form are taken straight from the bytes; with one more blank
// after "<si" the same strings go through the scanner. Both must read alike.
TEST(XlsxDecoder, ReadsPlainSharedStringsAsTheScannerDoes)
{
    // Next to plain texts stand the things that need more care: line ends of different kinds,
    // entities, padding, two t elements, unknown or single-quoted attributes, CDATA and runs. The
    // short text at the end shows that the reader is still in step after them.
    const std::string strings[] = {
        "<si><t>plain</t></si>",
        "<si><t xml:space=\"preserve\">  padded </t></si>",
        "<si><t>  lead and tab\there</t></si>",
        "<si><t>line\nbreak</t></si>",
        "<si><t>cr\r\nlf and cr\ronly</t></si>",
        "<si><t>a &amp; b &#233;</t></si>",
        "<si><t></t></si>",
        "<si><t>keep_x000D_this</t></si>",
        "<si><t> \xc3\xa9 \xc3\xbc </t></si>",
        "<si><t>\xc2\xadsoft hyphen</t></si>",
        "<si><t>x</t><t>y</t></si>",
        "<si><t a=\"b\">attribute</t></si>",
        "<si><t xml:space='preserve'>quoted</t></si>",
        "<si><t><![CDATA[cdata]]></t></si>",
        "<si><r><t>run</t></r></si>",
        "<si><t>last</t></si>",
    };
    auto spaced = [](const std::string &xml) { return withBlankAfter(xml, "<si>"); };
    std::string all;
    std::string cells;
    // Gives each string a row of its own: item 0 is shown by A1, item 1 by A2. A string lost or
    // read twice would therefore shift the rows that follow.
    for (std::size_t i = 0; i < std::size(strings); ++i) {
        all += strings[i];
        cells += row(static_cast<int>(i) + 1,
            cell("A" + std::to_string(i + 1), std::to_string(i), " t=\"s\""));
    }
    const std::string plain = readFirstSheet(makeXlsx({ { "Data", cells, {} } }, all));
    EXPECT_EQ(plain.rfind("ERROR", 0), std::string::npos) << plain;
    // Pins the texts themselves, since the comparison below only shows that both routes agree. The
    // outer blanks are gone in spite of xml:space, and a tab or line break inside a text appears
    // as &tab; or &hrt;, so it cannot be mistaken for the separators between cells and rows.
    EXPECT_EQ(plain.rfind("plain\npadded\nlead and tab&tab;here\nline&hrt;break\n", 0), 0u)
        << plain;
    EXPECT_EQ(plain, readFirstSheet(makeXlsx({ { "Data", cells, {} } }, spaced(all))));
    // A fault the plain path passes on to the scanner.
    const std::string broken = all + "<si><t>x</u></si>";
    // The broken item has index 16 and no cell refers to it, as the cells use 0 to 15. The read
    // fails all the same: a fault in the shared strings counts even where the string is not used.
    const std::string message = readFirstSheet(makeXlsx({ { "Data", cells, {} } }, broken));
    EXPECT_EQ(message.rfind("ERROR: ", 0), 0u) << message;
    EXPECT_NE(message.find("not well-formed"), std::string::npos) << message;
}

TEST(XlsxDecoder, ShowsNumbersByTheirFormat)
{
    // Date texts move with the local offset, so the zone is fixed to keep the expected hours the
    // same on any machine.
    qv::test::TimeZone zone("UTC");
    auto styled = [](int s, const std::string &value) {
        return cell("A1", value, " s=\"" + std::to_string(s) + "\"");
    };
    // Serials count days from 1899-12-30, so 60 is 1900-02-28 and 61 is 1900-03-01, and the
    // fraction is the time of day: .75 * 24 = 18 hours. A time format uses the fraction only, and
    // -0.25 counts back from midnight to 18:00. For 0.3 the exact time would be 07:12:00, but the
    // nearest double lies just below 0.3 and seconds are cut, not rounded, which gives 07:11:59.
    const Case cases[] = {
        { "general", row(1, styled(0, "2.50")), "2.5\n" },
        { "date id 14", row(1, styled(1, "45000")), "2023-03-15T00:00:00.000\n" },
        { "date with time", row(1, styled(1, "45000.75")), "2023-03-15T18:00:00.000\n" },
        { "no leap day in 1900", row(1, styled(1, "60") + cell("B1", "61", " s=\"1\"")),
            "1900-02-28T00:00:00.000\t1900-03-01T00:00:00.000\n" },
        { "time id 21 half a day", row(1, styled(2, "0.5")), "12:00:00\n" },
        { "time drops whole days", row(1, styled(2, "1.25")), "06:00:00\n" },
        { "time truncates", row(1, styled(2, "0.3")), "07:11:59\n" },
        { "negative time counts back", row(1, styled(2, "-0.25")), "18:00:00\n" },
        { "0.0 whole", row(1, styled(3, "7")), "7\n" },
        { "0.0 fraction", row(1, styled(3, "7.5")), "7.5\n" },
        { "#0 code is a number", row(1, styled(4, "1234.5")), "1234.5\n" },
        { "other date code is the serial", row(1, styled(5, "45000")), "45000\n" },
        { "dd/mm/yyyy is a date", row(1, styled(6, "45000")), "2023-03-15T00:00:00.000\n" },
        { "hh:mm:ss is a time", row(1, styled(7, "0.5")), "12:00:00\n" },
        { "@ keeps the raw text", row(1, styled(8, "007")), "007\n" },
        { "General code", row(1, styled(9, "1.0")), "1.0\n" },
        { "style index beyond the formats", row(1, styled(11, "1")), "ERROR: has no cell format" },
        { "style index not an integer", row(1, cell("A1", "1", " s=\"a\"")),
            "ERROR: is not an integer" },
        { "date serial out of range", row(1, styled(1, "1e300")), "ERROR: is out of range" },
    };
    // Only styles are supplied and no shared strings, so the tables above have to use plain
    // values.
    for (const Case &c : cases) {
        check(c, readFirstSheet(makeXlsx({ { "Data", c.sheetData, {} } }, {}, kNumberStyles)));
    }
}

TEST(XlsxDecoder, MovesDatesWithTheLocalOffset)
{
    // Central European time: the epoch lies in winter time, a date in summer moves one hour.
    qv::test::TimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    // 45000 is 15 March 2023, before the last Sunday of March when the zone's summer time starts,
    // so it stays at midnight. 45100 is 23 June, within summer time, and shows 01:00.
    const std::string sheet =
        row(1, cell("A1", "45000", " s=\"1\"") + cell("B1", "45100", " s=\"1\""));
    EXPECT_EQ(readFirstSheet(makeXlsx({ { "Data", sheet, {} } }, {}, kNumberStyles)),
        "2023-03-15T00:00:00.000\t2023-06-23T01:00:00.000\n");
}

// Dates from 1900 on take the offset that the zone's own data gives for them; only the epoch in
// 1899 borrows one, from a year of the same calendar.
TEST(XlsxDecoder, DatesTakeTheZonesOwnOffsetOfTheirYear)
{
    // The serial is kept as text because it is pasted into the cell unchanged.
    struct ZoneCase
    {
        const char *zone;
        const char *serial;
        const char *shown;
    };

    // The hour shown is the offset on that date less the offset taken for the epoch. London in
    // January 1969 is at +1 against 0, which gives 01:00, while a date whose offset equals the
    // epoch's stays at midnight.
    const ZoneCase cases[] = {
        // Standard time all year in 1950 in Sweden: no summer hour.
        { "Europe/Stockholm", "18445", "1950-07-01T00:00:00.000" },
        // The Netherlands kept no summer time from 1946 to 1976.
        { "Europe/Amsterdam", "20638", "1956-07-02T00:00:00.000" },
        // British Standard Time: one hour ahead in the winter of 1969 as well.
        { "Europe/London", "25218", "1969-01-15T01:00:00.000" },
        // Summer time by the zone's rules, as before.
        { "Europe/Stockholm", "45100", "2023-06-23T01:00:00.000" },
        { "Europe/Stockholm", "1", "1899-12-31T00:00:00.000" },
    };
    for (const ZoneCase &c : cases) {
        // The zone alone would not tell the cases apart, as Stockholm occurs three times.
        SCOPED_TRACE(std::string(c.zone) + " " + c.serial);
        // Declared inside the loop so that it is set before the read and gone before the next case
        // sets its own.
        qv::test::TimeZone zone(c.zone);
        EXPECT_EQ(
            readFirstSheet(makeXlsx(
                { { "Data", row(1, cell("A1", c.serial, " s=\"1\"")), {} } }, {}, kNumberStyles)),
            std::string(c.shown) + "\n");
    }
}

// Date and time texts are kept for the serials met last: a column of many serials, each met more
// than once and far apart, shows every cell as the serial read alone shows it.
TEST(XlsxDecoder, DatesAndTimesMetAgainShowTheirOwnTexts)
{
    qv::test::TimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    // Reads one value in a workbook of its own, so no other serial can have influenced its text.
    auto alone = [](const std::string &value, int style) {
        std::string text = readFirstSheet(makeXlsx(
            { { "Data", row(1, cell("A1", value, " s=\"" + std::to_string(style) + "\"")), {} } },
            {}, kNumberStyles));
        // Drops the line break that ends the row, since the text is joined with others below. The
        // read must have given at least one character.
        text.pop_back();
        return text;
    };
    std::string sheet;
    std::string expected;
    std::map<std::string, std::string> texts;
    for (int i = 1; i <= 400; ++i) {
        // Whole days near each other, fractions of days, and days years away from the others.
        const std::string date = i % 11 == 0
            ? std::to_string(100 + i * 50)
            : std::to_string(44900 + (i * 37) % 211) + (i % 3 == 0 ? ".25" : "");
        // Gives 89 different times, from 0.10 to 0.98, which return after 89 rows: rows 1 and 90
        // both hold 0.63. Whole days of the date column return after 211 rows, often with the
        // other fraction.
        const std::string time = "0." + std::to_string(10 + (i * 53) % 89);
        for (const auto &[value, style] : { std::pair { date, 1 }, std::pair { time, 2 } }) {
            // The key joins value and style, as in "0.63/2", so a repeated serial costs no further
            // workbook.
            if (!texts.count(value + "/" + std::to_string(style))) {
                texts[value + "/" + std::to_string(style)] = alone(value, style);
            }
        }
        sheet += row(i,
            cell("A" + std::to_string(i), date, " s=\"1\"")
                + cell("B" + std::to_string(i), time, " s=\"2\""));
        expected += texts[date + "/1"] + "\t" + texts[time + "/2"] + "\n";
    }
    // Makes sure that the data is varied enough to mean something. At most 89 of the texts can be
    // times, so more than 200 texts include at least 112 different dates.
    ASSERT_GT(texts.size(), 200u);
    EXPECT_EQ(readFirstSheet(makeXlsx({ { "Data", sheet, {} } }, {}, kNumberStyles)), expected);
}

// The sizes that the archive declares for a worksheet only size the reader's arrays ahead: a part
// that declares far more or far less than it holds is refused by the inflating's own check.
TEST(XlsxDecoder, RefusesAWorksheetThatDeclaresAnotherSize)
{
    std::string sheet;
    for (int i = 1; i <= 50; ++i) {
        sheet += row(i, cell("A" + std::to_string(i), std::to_string(i)));
    }
    const std::string book = makeXlsx({ { "Data", sheet, {} } });
    const std::string name = "xl/worksheets/sheet1.xml";
    // The inflated size stands in the local header at offset 22 and in the central directory entry
    // at offset 24, each ahead of the name (at 30 and 46).
    auto declaring = [&](std::uint32_t size) {
        // Works on a copy, so the intact book remains the starting point for each size.
        std::string bytes = book;
        int patched = 0;
        for (std::size_t at = bytes.find(name); at != std::string::npos;
             at = bytes.find(name, at + 1)) {
            // The name can also occur outside the headers, so the signature in front decides. The
            // test of the position comes first because at - 30 would wrap around for a name near
            // the start, and compare would then throw.
            if (at >= 30 && bytes.compare(at - 30, 4, "PK\x03\x04") == 0) {
                // The field need not be aligned, hence memcpy. The bytes go in as the machine
                // orders them, which fits the archive's little-endian fields on a little-endian
                // machine.
                std::memcpy(bytes.data() + at - 30 + 22, &size, 4);
                ++patched;
            } else if (at >= 46 && bytes.compare(at - 46, 4, "PK\x01\x02") == 0) {
                std::memcpy(bytes.data() + at - 46 + 24, &size, 4);
                ++patched;
            }
        }
        // One local header and one central entry must be hit. With fewer, the two sizes would
        // disagree or stay unchanged and the test would check something else.
        EXPECT_EQ(patched, 2);
        return bytes;
    };
    // The untouched book reads normally, so the failures below come from the changed sizes alone.
    EXPECT_EQ(readFirstSheet(book).substr(0, 4), "1\n2\n");
    // Two sizes far below the real one and one just under 4 GiB, which would show if the declared
    // size were taken at its word.
    for (const std::uint32_t size : { 0u, 10u, 0xFFFFFFF0u }) {
        SCOPED_TRACE(size);
        const std::string text = readFirstSheet(declaring(size));
        // Only the start is fixed; the reason after the colon may differ between a size too small
        // and one too large.
        EXPECT_EQ(text.rfind("ERROR: Cannot read the workbook '<folder>/book.xlsx': Cannot inflate "
                             "'xl/worksheets/sheet1.xml' of the archive: ",
                      0),
            0u)
            << text;
    }
}

TEST(XlsxDecoder, ReadsEverySheetInWorkbookOrder)
{
    qv::test::TempFolder folder;
    // Names are trimmed, so " First " and "First" are the same sheet. The third one replaces the
    // content of the first but keeps its place in the order.
    const std::string book = makeXlsx({ { " First ", row(1, cell("A1", "1")), {} },
        { "Second", row(1, cell("A1", "2")), {} }, { "First", row(1, cell("A1", "3")), {} } });
    // The extension in capitals must be recognized as a workbook too.
    qv::Spreadsheet spreadsheet(folder.write("book.XLSM", book));
    spreadsheet.readSync();
    EXPECT_EQ(spreadsheet.getSheets(), (std::vector<std::string> { "First", "Second" }));
    EXPECT_EQ(spreadsheet.getSheet("First").toString(), "3\n");
    EXPECT_EQ(spreadsheet.getSheet("Second").toString(), "2\n");
    // An unknown name gives an empty sheet, and the count below shows that asking for it adds
    // none.
    EXPECT_TRUE(spreadsheet.getSheet("Third").isEmpty());
    EXPECT_EQ(spreadsheet.getSheets().size(), 2u);
}

TEST(XlsxDecoder, ReadsAHiddenFirstSheetAndRelativeAndAbsoluteTargets)
{
    auto entries = qv::test::xlsxEntries({ { "Hidden", row(1, cell("A1", "h")), {} } });
    // The relationship id is written with the prefix x instead of r, so it has to be found by its
    // namespace. A hidden sheet still counts as the first.
    entries[0].content = std::string("<workbook xmlns=\"") + qv::test::kMainNs + "\" xmlns:x=\""
        + qv::test::kRelNs
        + "\"><sheets><sheet name=\"Hidden\" state=\"hidden\" x:id=\"rId1\"/></sheets></workbook>";
    // The leading slash makes the target start at the root of the package instead of at the folder
    // of the workbook part.
    entries[1].content =
        "<Relationships><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/"
        "officeDocument/2006/relationships/worksheet\" Target=\"/xl/worksheets/sheet1.xml\"/>"
        "</Relationships>";
    // This worksheet declares no namespace at all and must still be accepted.
    entries[2].content = std::string("<worksheet><sheetData>")
        + row(1, cell("A1", "1", " t=\"str\"")) + "</sheetData></worksheet>";
    EXPECT_EQ(readFirstSheet(qv::test::makeZip(entries)), "1\n");
}

TEST(XlsxDecoder, FailsOnBrokenPackages)
{
    const std::string sheet = row(1, cell("A1", "1"));
    // A complete package; the cases below copy it and spoil one part, so that the message can be
    // tied to that part. Entry 0 is the workbook, entry 1 its relationships, and the last one the
    // worksheet.
    auto entries = qv::test::xlsxEntries({ { "Data", sheet, {} } });

    auto withoutSheetPart = entries;
    // The relationship still points to the part, which is no longer in the archive.
    withoutSheetPart.pop_back();
    EXPECT_NE(readFirstSheet(qv::test::makeZip(withoutSheetPart))
                  .find("'xl/worksheets/sheet1.xml' of the sheet 'Data' is missing"),
        std::string::npos);

    auto chartSheet = entries;
    // The id rId9 has no entry among the relationships.
    chartSheet[0].content = "<workbook><sheets><sheet name=\"Chart\" xmlns:r=\""
        + std::string(qv::test::kRelNs) + "\" r:id=\"rId9\"/></sheets></workbook>";
    EXPECT_NE(readFirstSheet(qv::test::makeZip(chartSheet))
                  .find("The sheet 'Chart' has no worksheet relationship"),
        std::string::npos);

    auto noName = entries;
    // The r prefix is not bound either, yet the missing name is what gets reported.
    noName[0].content = "<workbook><sheets><sheet r:id=\"rId1\"/></sheets></workbook>";
    EXPECT_NE(readFirstSheet(qv::test::makeZip(noName)).find("has no name"), std::string::npos);

    auto noSheetData = entries;
    noSheetData.back().content = "<worksheet><cols/></worksheet>";
    EXPECT_NE(
        readFirstSheet(qv::test::makeZip(noSheetData)).find("has no sheetData"), std::string::npos);

    auto wrongRoot = entries;
    // An element of the same local name in a foreign namespace does not count as the worksheet.
    wrongRoot.back().content = "<x:worksheet xmlns:x=\"m\"><x:sheetData/></x:worksheet>";
    EXPECT_NE(readFirstSheet(qv::test::makeZip(wrongRoot)).find("has no worksheet element"),
        std::string::npos);

    auto relationWithoutTarget = entries;
    relationWithoutTarget[1].content =
        "<Relationships><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/"
        "officeDocument/2006/relationships/worksheet\"/></Relationships>";
    EXPECT_NE(readFirstSheet(qv::test::makeZip(relationWithoutTarget)).find("has no Target"),
        std::string::npos);

    auto badRels = entries;
    badRels[1].content = "<Relationships>";
    EXPECT_NE(readFirstSheet(qv::test::makeZip(badRels))
                  .find("'xl/_rels/workbook.xml.rels' is not well-formed XML"),
        std::string::npos);

    auto twoRoots = entries;
    // The first root is complete and holds its sheetData, so the fault shows only if the reader
    // goes on to the end of the part.
    twoRoots.back().content = "<worksheet><sheetData/></worksheet><worksheet/>";
    EXPECT_NE(
        readFirstSheet(qv::test::makeZip(twoRoots)).find("second root element"), std::string::npos);
}

TEST(XlsxDecoder, ReadsCellReferences)
{
    // Letters count in base 26 with digits from 1 to 26 and in either case: XFD is 24 * 676 + 6 *
    // 26 + 4 = 16384. Rows are taken as written, so A0 gives row 0 without an error; limits on the
    // size are not applied at this level.
    static const struct
    {
        const char *reference;
        std::int64_t column;
        std::int64_t row;
    } cases[] = { { "A1", 1, 1 }, { "Z9", 26, 9 }, { "AA1", 27, 1 },
        { "XFD1048576", 16384, 1048576 }, { "ab12", 28, 12 }, { "AAA1", 703, 1 },
        { "AAAA1", 18279, 1 }, { "A0", 1, 0 }, { "A123456789012345678", 1, 123456789012345678 } };

    for (const auto &c : cases) {
        SCOPED_TRACE(c.reference);
        const auto coords = qv::cellCoordsFromCellId(c.reference);
        EXPECT_EQ(coords.first, c.column);
        EXPECT_EQ(coords.second, c.row);
    }
    // Letters without a row number and a digit ahead of the letters are both rejected by throwing.
    EXPECT_THROW(qv::cellCoordsFromCellId("AB"), qv::SpreadsheetError);
    EXPECT_THROW(qv::cellCoordsFromCellId("1A"), qv::SpreadsheetError);
}

// A number cell's text taken straight from the file must be exactly the text of the number it
// reads as: the integer, or the shortest form of the double.
TEST(XlsxDecoder, NumberTextsEqualTheTextOfTheNumber)
{
    // The reference for the fast route: parse, then format. Integers are tried first, because a
    // double would round a value such as 1234567890123456789, and a text that is neither gives no
    // value.
    auto slow = [](const std::string &raw) -> std::optional<std::string> {
        if (const auto integer = qv::text::parseInteger(raw)) {
            return std::to_string(*integer);
        }
        if (const auto number = qv::text::parseDouble(raw)) {
            return qv::text::formatDouble(*number);
        }
        return std::nullopt;
    };
    // Picked around the limits: signs, leading and trailing zeros, texts of 15 and more digits,
    // where a double no longer keeps every decimal, the largest 64-bit integer and the one after
    // it, exponents, and texts that are not numbers.
    std::vector<std::string> raws = { "0", "-0", "7", "-12", "007", "+5", "1.5", "-0.5", "10.50",
        "0.1", "0.000001", "0.0000001", "123456789012345", "1234567890123456", "123456789012345678",
        "1234567890123456789", "9223372036854775807", "9223372036854775808", "1.23456789012345",
        "1.234567890123456", "0.123456789012345", "12345678901234.5", "1e3", "1E-7", ".5", "5.",
        "-", "", "abc", "1.2.3", "0.30000000000000004", "45000", "46.14", "0.0", "-0.0",
        "100000000000000000000.5" };
    // A fixed start value makes every run produce the same texts, so a failure can be repeated.
    std::uint64_t state = 42;
    auto next = [&state] {
        // The product wraps modulo 2^64 by design. The shift keeps the upper 31 bits, because the
        // low bits of such a generator repeat after short periods.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return state >> 33;
    };
    for (int k = 0; k < 20000; ++k) {
        std::string raw = next() % 4 == 0 ? "-" : "";
        // 0 to 16 digits, so the integer part may be missing and texts such as "-", "." or "5."
        // arise as well.
        const std::size_t intDigits = next() % 17;
        for (std::size_t d = 0; d < intDigits; ++d) {
            raw.push_back(static_cast<char>('0' + next() % 10));
        }
        if (next() % 2) {
            raw.push_back('.');
            const std::size_t fracDigits = next() % 17;
            for (std::size_t d = 0; d < fracDigits; ++d) {
                // Makes about 40 percent of the decimals zero (1/3 + 2/3 * 1/10), since trailing
                // zeros are what the shortest form has to drop.
                raw.push_back(static_cast<char>('0' + (next() % 3 == 0 ? 0 : next() % 10)));
            }
        }
        raws.push_back(raw);
    }
    // One buffer serves all calls, so remains of an earlier number would show up as a wrong text.
    std::string scratch;
    for (const std::string &raw : raws) {
        SCOPED_TRACE(raw);
        const auto fast = qv::numberCellText(raw, scratch);
        const auto expected = slow(raw);
        // ASSERT stops the test here, because *fast is read below whenever a text is expected.
        ASSERT_EQ(fast.has_value(), expected.has_value());
        if (expected) {
            ASSERT_EQ(std::string(*fast), *expected);
        }
    }
}

} // namespace
