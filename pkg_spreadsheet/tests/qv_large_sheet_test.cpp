#include "qv_spreadsheet_decoder_p.h"
#include "qv_workbook_test_support.h"

#include <gtest/gtest.h>

namespace {

using qv::test::makeXlsx;
using qv::test::readFirstSheet;

// Twelve hexadecimal digits at a time from a fixed sequence: texts that do not compress away.
class Tokens
{
public:
    explicit Tokens(std::uint64_t seed)
        : m_state(seed)
    { }

    std::string operator()()
    {
        std::string text;
        for (int i = 0; i < 12; ++i) {
            m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
            text.push_back("0123456789abcdef"[(m_state >> 40) & 15]);
        }
        return text;
    }

private:
    std::uint64_t m_state;
};

// The first sheet of a workbook held in memory, or "ERROR: " and the message.
std::string decodeFirstSheet(const std::string &bytes)
{
    try {
        auto decoder = qv::SpreadsheetDecoder::decodeBytes(bytes);
        return qv::SpreadsheetDecoder::toSheet(decoder->tables().begin()->second).toString();
    } catch (const std::exception &error) {
        return std::string("ERROR: ") + error.what();
    }
}

// A worksheet large enough to be inflated on a thread of its own (its part is over a megabyte
// compressed) reads exactly like a small one, and a fault near its end still names its place.
TEST(XlsxDecoder, ReadsLargeSheetsAndTheirLateFaults)
{
    Tokens token(7);
    const std::string strings =
        "<si><t>first</t></si><si><t xml:space=\"preserve\"> padded\t</t></si>";
    const int rows = 40000;
    std::string sheetData;
    std::string expected;
    for (int r = 1; r <= rows; ++r) {
        const std::string n = std::to_string(r);
        const std::string a = token();
        const std::string b = token();
        sheetData += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"str\"><v>" + a
            + "</v></c><c r=\"B" + n + "\" t=\"s\"><v>" + std::to_string(r % 2) + "</v></c><c r=\"D"
            + n + "\"><v>" + n + ".5</v></c>" + "<c r=\"E" + n + "\" t=\"inlineStr\"><is><t>" + b
            + "</t></is></c></row>";
        expected += a + "\t" + (r % 2 ? "padded&tab;" : "first") + "\t\t" + n + ".5\t" + b + "\n";
    }
    const std::string bytes = makeXlsx({ { "Data", sheetData, {} } }, strings);
    ASSERT_GT(bytes.size(), 1u << 20);
    EXPECT_EQ(readFirstSheet(bytes), expected);

    const std::string badIndex =
        sheetData + "<row r=\"40001\"><c r=\"C40001\" t=\"s\"><v>9</v></c></row>";
    EXPECT_NE(readFirstSheet(makeXlsx({ { "Data", badIndex, {} } }, strings))
                  .find("The shared string index '9' of the cell 'C40001' of the sheet 'Data'"),
        std::string::npos);
    const std::string badXml = sheetData + "<row r=\"40001\"><c r=\"A40001\"><v>1</w></c></row>";
    EXPECT_NE(readFirstSheet(makeXlsx({ { "Data", badXml, {} } }, strings))
                  .find("is not well-formed XML"),
        std::string::npos);
    // Faults come in the order of the document, though the XML is inflated ahead.
    const std::string both = badIndex + "<row r=\"40002\"><c r=\"A40002\"><v>1</w></c></row>";
    EXPECT_NE(readFirstSheet(makeXlsx({ { "Data", both, {} } }, strings))
                  .find("The shared string index '9' of the cell 'C40001' of the sheet 'Data'"),
        std::string::npos);
}

// A large part is checked as UTF-8 without NUL characters on the thread that inflates it, piece
// by piece (the first piece 64 KB): characters cut by the end of a piece read whole, and a fault
// anywhere, one cut by the end of a piece included, is refused as when the part is read whole.
TEST(XlsxDecoder, LargeSheetsCheckTheirTextPieceByPiece)
{
    Tokens token(11);
    const std::string head = std::string("<?xml version=\"1.0\"?>\n<worksheet xmlns=\"")
        + qv::test::kMainNs + "\"><sheetData>";
    const std::string firstCell = "<row r=\"1\"><c r=\"A1\" t=\"str\"><v>";
    const std::size_t fill = 65535 - head.size() - firstCell.size();
    std::string rows;
    std::string rest;
    for (int r = 2; r <= 50000; ++r) {
        const std::string n = std::to_string(r);
        const std::string a = token() + "\xC3\xA9\xE2\x82\xAC" + token(); // "é€"
        rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"str\"><v>" + a + "</v></c></row>";
        rest += a + "\n";
    }
    // cut starts at byte 65535, the last of the first piece.
    auto workbook = [&](const std::string &cut, const std::string &late = {}) {
        const std::string full = head + firstCell + std::string(fill, 'x') + cut + "</v></c></row>"
            + rows + late + "</sheetData></worksheet>";
        return makeXlsx({ { "Data", {}, full } });
    };

    const std::string euro = "\xE2\x82\xAC";
    const std::string whole = workbook(euro);
    ASSERT_GT(whole.size(), 1u << 20);
    EXPECT_EQ(readFirstSheet(whole), std::string(fill, 'x') + euro + "\n" + rest);

    static const struct
    {
        const char *name;
        const char *cut;
        const char *late;
        const char *fault;
    } cases[] = {
        { "a character cut short at the end of a piece",
            "\xC3"
            "A",
            "", "the text is not valid UTF-8 (at byte 65535)" },
        { "a bad byte late in the part", "x",
            "<row r=\"50001\"><c r=\"A50001\" t=\"str\"><v>a\xC3(</v></c></row>",
            "the text is not valid UTF-8" },
    };

    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message = readFirstSheet(workbook(c.cut, c.late));
        EXPECT_NE(message.find(c.fault), std::string::npos) << message.substr(0, 300);
    }
    const std::string nul =
        "<row r=\"50001\"><c r=\"A50001\" t=\"str\"><v>a" + std::string(1, '\0') + "</v></c></row>";
    EXPECT_NE(readFirstSheet(workbook("x", nul)).find("the text holds a NUL character"),
        std::string::npos);
}

// A large shared-strings part is read while the sheet decodes: cells that use strings not read yet
// wait for them, empty strings still make empty cells (and an empty last row goes), and the faults
// are the ones of reading the strings first.
TEST(XlsxDecoder, ReadsLargeSharedStringsWhileTheSheetDecodes)
{
    Tokens token(11);
    const int count = 40000;
    std::vector<std::string> texts;
    std::string strings;
    for (int k = 0; k < count; ++k) {
        // Every thousandth string is only a space, which the sheet shows as an empty cell.
        texts.push_back(k % 1000 == 999 ? std::string() : token());
        strings += "<si><t xml:space=\"preserve\">"
            + (texts.back().empty() ? std::string(" ") : texts.back()) + "</t></si>";
    }
    std::string sheetData;
    std::string expected;
    for (int r = 1; r <= count; ++r) {
        // Column A uses the strings in order, column B jumps ahead of them.
        const std::string n = std::to_string(r);
        const int ahead = (r * 7919) % count;
        sheetData += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>" + std::to_string(r - 1)
            + "</v></c><c r=\"B" + n + "\" t=\"s\"><v>" + std::to_string(ahead) + "</v></c></row>";
        expected += texts[static_cast<std::size_t>(r - 1)] + "\t"
            + texts[static_cast<std::size_t>(ahead)] + "\n";
    }
    const std::string lastRow = "<row r=\"" + std::to_string(count + 1) + "\"><c r=\"B"
        + std::to_string(count + 1) + "\" t=\"s\"><v>999</v></c></row>";
    const std::string bytes = makeXlsx({ { "Data", sheetData + lastRow, {} } }, strings);
    ASSERT_GE(qv::ZipArchive(bytes).compressedSize("xl/sharedStrings.xml").value_or(0),
        qv::limits::kSharedStringsThreadCompressedBytes);
    EXPECT_EQ(readFirstSheet(bytes), expected);
    EXPECT_EQ(decodeFirstSheet(bytes), expected);

    // An index one past the last string, in the second row: known only once all are read.
    const std::string pastEnd =
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row><row r=\"2\"><c r=\"C2\" t=\"s\"><v>"
        + std::to_string(count) + "</v></c></row>"
        + sheetData.substr(sheetData.find("<row r=\"3\""));
    EXPECT_EQ(readFirstSheet(makeXlsx({ { "Data", pastEnd, {} } }, strings)),
        "ERROR: Cannot read the workbook '<folder>/book.xlsx': The shared string index '"
            + std::to_string(count)
            + "' of the cell 'C2' of the sheet 'Data' ('xl/worksheets/sheet1.xml') is out of range "
              "("
            + std::to_string(count) + " shared strings)");

    // A fault at the end of the strings is reported, also over a fault early in the sheet.
    const std::string badStrings = strings + "<si><t>last</t></s>";
    for (const std::string &data :
        { sheetData, "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>x</v></c></row>" + sheetData }) {
        for (const std::string &result :
            { readFirstSheet(makeXlsx({ { "Data", data, {} } }, badStrings)),
                decodeFirstSheet(makeXlsx({ { "Data", data, {} } }, badStrings)) }) {
            // Read from a file, the message names it first.
            EXPECT_EQ(result.rfind("ERROR: ", 0), 0u) << result;
            EXPECT_NE(result.find("The part 'xl/sharedStrings.xml' is not well-formed XML"),
                std::string::npos)
                << result;
        }
    }
}

} // namespace
