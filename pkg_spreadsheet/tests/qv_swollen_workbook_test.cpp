// Workbooks that inflate far beyond their size, or hold a text far beyond any real one: refused
// with a clear error, holding little of them.

#include "qv_workbook_test_support.h"
#include "qv_xml_scanner_p.h"
#include "qv_zip_archive_p.h"

#include <gtest/gtest.h>

namespace {

using qv::test::readFirstSheet;
using qv::test::SwollenText;

const std::string kWorksheetStart = std::string("<?xml version=\"1.0\"?>\n<worksheet xmlns=\"")
    + qv::test::kMainNs + "\"><sheetData>";
const std::string kWorksheetEnd = "</sheetData></worksheet>";

// An xlsx workbook of one sheet whose part at path (the sheet, its shared strings or its styles)
// is the swollen text.
std::string swollenXlsx(const std::string &path, const SwollenText &text)
{
    auto entries = qv::test::xlsxEntries(
        { { "S", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>", {} } }, "<si><t>a</t></si>",
        "<cellXfs><xf/></cellXfs>");
    std::erase_if(entries, [&](const qv::test::ZipEntry &entry) { return entry.path == path; });
    return qv::test::makeSwollenZip(entries, path, text);
}

std::string swollenOds(const SwollenText &text)
{
    return qv::test::makeSwollenZip(
        { { "mimetype", "application/vnd.oasis.opendocument.spreadsheet", true } }, "content.xml",
        text);
}

const std::string kOdsStart =
    "<office:document-content><office:body><office:spreadsheet><table:table table:name=\"T\">";
const std::string kOdsEnd =
    "</table:table></office:spreadsheet></office:body></office:document-content>";

// Far more than one node may hold, far less than a streamed part may inflate to.
constexpr std::uint64_t kSwollen = 96ULL << 20;

TEST(SwollenWorkbooks, RefusesAPartSwollenWithBlanksWithoutHoldingIt)
{
    static const struct
    {
        const char *name;
        std::string book;
        const char *error;
    } cases[] = {
        { "blanks between rows",
            swollenXlsx("xl/worksheets/sheet1.xml",
                { kWorksheetStart + "<row r=\"1\"><c r=\"A1\" t=\"str\"><v>a</v></c></row>", ' ',
                    kSwollen, kWorksheetEnd }),
            "holds a text longer than 16 MB" },
        { "blanks in a cell's value",
            swollenXlsx("xl/worksheets/sheet1.xml",
                { kWorksheetStart + "<row r=\"7\"><c r=\"C7\" t=\"str\"><v>", ' ', kSwollen,
                    "</v></c></row>" + kWorksheetEnd }),
            "The text of the cell 'C7' of the sheet 'S' ('xl/worksheets/sheet1.xml') is longer "
            "than 1000000 characters; it is refused as unsafe" },
        { "blanks in a tag",
            swollenXlsx("xl/worksheets/sheet1.xml",
                { kWorksheetStart + "<row r=\"1\"", ' ', kSwollen, "/>" + kWorksheetEnd }),
            "holds a tag, comment or other node longer than 16 MB" },
        { "blanks in a shared string",
            swollenXlsx("xl/sharedStrings.xml",
                { std::string("<sst xmlns=\"") + qv::test::kMainNs + "\"><si><t>a</t></si><si><t>",
                    ' ', kSwollen, "</t></si></sst>" }),
            "The shared string 1 of 'xl/sharedStrings.xml' is longer than 1000000 characters" },
        { "blanks in an ods cell",
            swollenOds({ kOdsStart
                    + "<table:table-row><table:table-cell/><table:table-cell><text:p>a</text:p>"
                      "</table:table-cell></table:table-row><table:table-row><table:table-cell "
                      "table:number-columns-repeated=\"2\"/><table:table-cell><text:p>",
                ' ', kSwollen, "</text:p></table:table-cell></table:table-row>" + kOdsEnd }),
            "The text of the cell 'C2' of the table 'T' (at byte " },
        { "blanks between ods rows", swollenOds({ kOdsStart, ' ', kSwollen, kOdsEnd }),
            "holds a text longer than 16 MB" },
    };

    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        qv::XmlScanner::resetLargestBuffer();
        const std::string result = readFirstSheet(c.book, "book.xlsx");
        EXPECT_NE(result.find(c.error), std::string::npos) << result;
        // One node's bound and the read it was found in, never the part.
        EXPECT_LE(qv::XmlScanner::largestBuffer(), 2 * qv::limits::kMaxNodeBytes + (1 << 20));
    }
}

// Empty entries are five bytes each, and a table of them would cost its reader far more than its
// bytes: no more entries than a workbook may have cells.
TEST(SwollenWorkbooks, RefusesMoreSharedStringsThanAWorkbookMayHaveCells)
{
    const std::string entry = "<si/>";
    const std::string book = swollenXlsx("xl/sharedStrings.xml",
        { std::string("<sst xmlns=\"") + qv::test::kMainNs + "\">", ' ',
            entry.size() * (qv::limits::kMaxSharedStrings + 1), "</sst>", entry });
    EXPECT_EQ(readFirstSheet(book),
        "ERROR: The part 'xl/sharedStrings.xml' holds more than 30000000 shared strings; it is "
        "refused as unsafe");
}

TEST(SwollenWorkbooks, RefusesACellTextBeyondAMillionCharacters)
{
    const std::string limit(1'000'000, 'x');
    const std::string over = limit + "x";
    std::string accents; // a million characters of two bytes each
    for (int i = 0; i < 1'000'000; ++i) {
        accents += "\xC3\xA9";
    }
    auto xlsxCell = [](const std::string &cell) {
        return qv::test::makeXlsx(
            { { "S", "<row r=\"1\"><c r=\"A1\" t=\"str\"><v>1</v></c>" + cell + "</row>", {} } });
    };
    auto odsCell = [](const std::string &paragraphs) {
        return qv::test::makeOds({},
            "<table:table table:name=\"T\"><table:table-row><table:table-cell><text:p>1</text:p>"
            "</table:table-cell><table:table-cell>"
                + paragraphs + "</table:table-cell></table:table-row></table:table>");
    };
    const std::string refused = " is longer than 1000000 characters; it is refused as unsafe";

    static const struct
    {
        const char *name;
        std::string book;
        std::string sheet; // when read
        std::string error; // when refused
    } cases[] = {
        { "a value at the limit", xlsxCell("<c r=\"B1\" t=\"str\"><v>" + limit + "</v></c>"),
            "1\t" + limit + "\n", {} },
        { "a million two-byte characters",
            xlsxCell("<c r=\"B1\" t=\"str\"><v>" + accents + "</v></c>"), "1\t" + accents + "\n",
            {} },
        { "a value over it", xlsxCell("<c r=\"B1\" t=\"str\"><v>" + over + "</v></c>"), {},
            "The text of the cell 'B1' of the sheet 'S' ('xl/worksheets/sheet1.xml')" + refused },
        { "an inline string over it",
            xlsxCell("<c r=\"D1\" t=\"inlineStr\"><is><t>" + over + "</t></is></c>"), {},
            "The text of the cell 'D1' of the sheet 'S'" },
        { "a value over it in pieces",
            xlsxCell("<c r=\"E1\" t=\"str\"><v>" + limit + "<!-- -->" + limit + "<!-- -->" + limit
                + "<!-- -->" + limit + "<!-- -->" + limit + "</v></c>"),
            {}, "The text of the cell 'E1' of the sheet 'S'" },
        { "a shared string over it",
            qv::test::makeXlsx(
                { { "S", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c></row>", {} } },
                "<si><t>a</t></si><si><r><t>" + limit + "</t></r><r><t>x</t></r></si>"),
            {}, "The shared string 1 of 'xl/sharedStrings.xml'" + refused },
        { "an ods cell at the limit", odsCell("<text:p>" + limit + "</text:p>"),
            "1\t" + limit + "\n", {} },
        { "an ods cell over it in two paragraphs",
            odsCell("<text:p>" + limit + "</text:p><text:p/>"), {},
            "The text of the cell 'B1' of the table 'T' (at byte " },
    };

    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string result = readFirstSheet(c.book, "book.xlsx");
        if (c.error.empty()) {
            EXPECT_EQ(result, c.sheet) << result.substr(0, 300);
        } else {
            EXPECT_NE(result.find(c.error), std::string::npos) << result.substr(0, 300);
        }
    }
}

TEST(SwollenWorkbooks, RefusesAPartReadWholeWithTooManyNodes)
{
    // Two million empty elements are 8 MB of XML and would be a tree of some 130 MB.
    const std::string styles = swollenXlsx("xl/styles.xml",
        { std::string("<styleSheet xmlns=\"") + qv::test::kMainNs + "\"><cellXfs><xf/></cellXfs>",
            ' ', 0, [] {
                std::string many;
                for (int i = 0; i < 2'000'001; ++i) {
                    many += "<a/>";
                }
                return many + "</styleSheet>";
            }() });
    EXPECT_NE(readFirstSheet(styles).find(
                  "The part 'xl/styles.xml' holds more than 2000000 XML nodes; it is refused"),
        std::string::npos);
}

} // namespace
