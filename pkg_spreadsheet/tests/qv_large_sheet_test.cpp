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
        "ERROR: The shared string index '" + std::to_string(count)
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
            EXPECT_EQ(
                result.rfind("ERROR: The part 'xl/sharedStrings.xml' is not well-formed XML", 0),
                0u)
                << result;
        }
    }
}

} // namespace
