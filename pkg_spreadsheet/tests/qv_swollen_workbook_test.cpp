// Workbooks that inflate far beyond their size, or hold a text far beyond any real one: refused
// with a clear error, holding little of them.

#include "qv_workbook_test_support.h"
#include "qv_xml_scanner_p.h"
#include "qv_zip_archive_p.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
        "ERROR: Cannot read the workbook '<folder>/book.xlsx': The part 'xl/sharedStrings.xml' "
        "holds more than 30000000 shared strings; it is refused as unsafe");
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

// A few bytes of XML can stand for gigabytes of cells: a shared string at each of its references, a
// repeated cell or row at each repeat, a line break shown as a five-byte marker. The text the
// cells show is bounded as a whole, counted as the cells are written out.
TEST(SwollenWorkbooks, RefusesCellsShowingMoreTextThanTheBound)
{
    constexpr std::uint64_t kBound = qv::limits::kMaxSheetTextBytes;
    constexpr std::uint64_t kCell = qv::limits::kMaxCellTextCharacters;
    static_assert(kBound == 134'217'728);
    const std::string longest(kCell, 'x');
    // The bound to the byte: 134 cells of the longest text and one of the rest.
    const std::string rest(kBound - 134 * kCell, 'y');
    const std::string sharedStrings =
        "<si><t>" + longest + "</t></si><si><t>" + rest + "</t></si><si><t>" + rest + "y</t></si>";
    auto sharedCells = [](int count, int index) {
        std::string cells;
        for (int i = 0; i < count; ++i) {
            cells += "<c r=\"A1\" t=\"s\"><v>" + std::to_string(index) + "</v></c>";
        }
        return cells;
    };
    // One row of every cell, or a row each.
    auto xlsxInOneRow = [&](int last) {
        return qv::test::makeXlsx(
            { { "S", "<row r=\"1\">" + sharedCells(134, 0) + sharedCells(1, last) + "</row>",
                {} } },
            sharedStrings);
    };
    auto xlsxRowByRow = [&](int last, const std::string &strings) {
        std::string rows;
        for (int r = 1; r <= 134; ++r) {
            rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"B" + std::to_string(r)
                + "\" t=\"s\"><v>0</v></c></row>";
        }
        rows +=
            "<row r=\"135\"><c r=\"B135\" t=\"s\"><v>" + std::to_string(last) + "</v></c></row>";
        return qv::test::makeXlsx({ { "S", rows, {} } }, strings);
    };
    // The same texts of letters that hardly compress: the strings' part is then large enough to
    // be read on a thread of its own while the sheet decodes, its cells counted once it is read.
    std::string scrambled = longest;
    std::uint32_t seed = 12345;
    for (char &c : scrambled) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>('a' + (seed >> 16) % 26);
    }
    const std::string threadedStrings = "<si><t>" + scrambled + "</t></si><si><t>" + rest
        + "</t></si><si><t>" + rest + "y</t></si>";
    // An ods cell repeated across a row, or a row repeated down a table.
    auto odsCell = [](const std::string &text, const std::string &repeat) {
        return "<table:table-cell" + repeat + "><text:p>" + text + "</text:p></table:table-cell>";
    };
    auto odsRepeatedCells = [&](const std::string &last) {
        return qv::test::makeOds({},
            "<table:table table:name=\"T\"><table:table-row>"
                + odsCell(longest, " table:number-columns-repeated=\"134\"") + odsCell(last, "")
                + "</table:table-row></table:table>");
    };
    auto odsRepeatedRows = [&](const std::string &last) {
        return qv::test::makeOds({},
            "<table:table table:name=\"T\"><table:table-row table:number-rows-repeated=\"134\">"
                + odsCell(longest, "") + "</table:table-row><table:table-row>" + odsCell(last, "")
                + "</table:table-row></table:table>");
    };
    // Inline strings of line breaks, each shown as "&hrt;": 28 cells of a million of them.
    std::string breaks;
    for (int i = 0; i < 28; ++i) {
        breaks += "<c r=\"A1\" t=\"inlineStr\"><is><t>x" + std::string(kCell - 2, '\n')
            + "x</t></is></c>";
    }
    const std::string inlineBreaks =
        qv::test::makeXlsx({ { "S", "<row r=\"1\">" + breaks + "</row>", {} } });

    const std::string refused = "ERROR: Cannot read the workbook '<folder>/book.xlsx': The "
                                "workbook's cells hold more than 128 MB of text (reached at ";

    static const struct
    {
        const char *name;
        std::string book;
        std::size_t rows; // when read: the sheet's size
        std::size_t columns;
        std::string error; // when refused: where the bound was reached
    } cases[] = {
        { "a shared string in one row, at the bound", xlsxInOneRow(1), 1, 135, {} },
        { "a shared string in one row, a byte over", xlsxInOneRow(2), 0, 0,
            "the cell 'A1' of the sheet 'S' ('xl/worksheets/sheet1.xml'))" },
        { "a shared string in every row, at the bound", xlsxRowByRow(1, sharedStrings), 135, 2,
            {} },
        { "a shared string in every row, a byte over", xlsxRowByRow(2, sharedStrings), 0, 0,
            "the cell 'B135' of the sheet 'S'" },
        { "strings read on their own thread, at the bound", xlsxRowByRow(1, threadedStrings), 135,
            2, {} },
        { "strings read on their own thread, a byte over", xlsxRowByRow(2, threadedStrings), 0, 0,
            "the " },
        { "an ods cell repeated along its row, at the bound", odsRepeatedCells(rest), 1, 135, {} },
        { "an ods cell repeated along its row, a byte over", odsRepeatedCells(rest + "y"), 0, 0,
            "a cell of the table 'T' (at byte " },
        { "an ods row repeated, at the bound", odsRepeatedRows(rest), 135, 1, {} },
        { "an ods row repeated, a byte over", odsRepeatedRows(rest + "y"), 0, 0,
            "a cell of the table 'T' (at byte " },
        { "inline strings of line breaks", inlineBreaks, 0, 0, "the cell 'A1' of the sheet 'S'" },
    };

    ASSERT_GE(qv::ZipArchive(cases[5].book).compressedSize("xl/sharedStrings.xml").value_or(0),
        qv::limits::kSharedStringsThreadCompressedBytes);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        qv::test::TempFolder folder;
        qv::Spreadsheet spreadsheet(folder.write("book.xlsx", c.book));
        std::string result;
        try {
            spreadsheet.readSync();
        } catch (const std::exception &error) {
            result = std::string("ERROR: ") + error.what();
            result.replace(
                result.find(folder.path().string()), folder.path().string().size(), "<folder>");
        }
        if (c.error.empty()) {
            // Read: its size only, as its text is the bound's.
            EXPECT_EQ(result, "");
            EXPECT_EQ(spreadsheet.getFirstSheet().data.size(), c.rows);
            EXPECT_EQ(spreadsheet.getFirstSheet().getColumnCount(), c.columns);
        } else {
            EXPECT_EQ(result.rfind(refused + c.error, 0), 0u) << result.substr(0, 300);
        }
    }
}

// Delimited text has the cell bound of the workbooks, and the bound of their text in its size.
TEST(SwollenWorkbooks, RefusesDelimitedTextBeyondTheBounds)
{
    qv::test::TempFolder folder;
    const std::string limit(qv::limits::kMaxCellTextCharacters, 'x');
    auto read = [&](const std::string &name, const std::string &bytes) {
        try {
            qv::Spreadsheet spreadsheet(folder.write(name, bytes));
            spreadsheet.readSync();
            return std::to_string(spreadsheet.getFirstSheet().data.size()) + " rows";
        } catch (const std::exception &error) {
            return std::string(error.what());
        }
    };
    const std::string named = "Cannot read the file '" + folder.path().string() + "/";
    const std::string over = " is longer than 1000000 characters; it is refused as unsafe";

    static const struct
    {
        const char *name;
        std::string file;
        std::string bytes;
        std::string outcome;
    } cases[] = {
        { "a cell at the bound", "a.csv", "a,b\n1," + limit + "\n", "2 rows" },
        { "an unquoted cell over it", "a.csv", "a,b\n1," + limit + "x\n",
            named + "a.csv': The text of the cell 'B2'" + over },
        { "a quoted cell over it", "a.csv", "a,b\n1,\"" + limit + "x\"\n",
            named + "a.csv': The text of the cell 'B2'" + over },
        { "a quoted cell over lines", "a.csv", "a,b\n\"" + limit + "\nx\",1\n",
            named + "a.csv': The text of the cell 'A2'" + over },
        // The comma try sees "1;" and the cell as one cell, and gives way to the semicolon try.
        { "a semicolon-separated cell at it", "a.csv", "a;b\n1;" + limit + "\n", "2 rows" },
        { "a semicolon-separated cell over it", "a.csv", "a;b\n1;" + limit + "x\n",
            named + "a.csv': The text of the cell 'B2'" + over },
        { "a tab-separated cell over it", "a.tsv", "a\tb\n" + limit + "x\t1\n",
            named + "a.tsv': The text of the cell 'A2'" + over },
    };

    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(c.file, c.bytes), c.outcome);
    }

    // A file larger than the bound is refused before it is read (a sparse file: nothing written).
    const auto large = folder.path() / "large.csv";
    std::ofstream(large) << "a,b\n";
    std::filesystem::resize_file(large, qv::limits::kMaxSheetTextBytes + 1);
    qv::Spreadsheet spreadsheet(large);
    try {
        spreadsheet.readSync();
        ADD_FAILURE() << "read";
    } catch (const qv::SpreadsheetError &error) {
        EXPECT_EQ(std::string(error.what()),
            "The file '" + large.string()
                + "' holds more than 128 MB of text; it is refused as unsafe");
    }
}

} // namespace
