#include "qv_workbook_test_support.h"

#include <gtest/gtest.h>

namespace {

using qv::test::makeXlsx;
using qv::test::readFirstSheet;

// A worksheet large enough to be scanned on threads of its own (its part is over a megabyte
// compressed) reads exactly like a small one, and a fault near its end still names its place.
TEST(XlsxDecoder, ReadsLargeSheetsAndTheirLateFaults)
{
    std::uint64_t state = 7;
    auto token = [&state] {
        std::string text;
        for (int i = 0; i < 12; ++i) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            text.push_back("0123456789abcdef"[(state >> 40) & 15]);
        }
        return text;
    };
    const std::string strings = "<si><t>first</t></si><si><t xml:space=\"preserve\"> padded\t</t></si>";
    const int rows = 40000;
    std::string sheetData;
    std::string expected;
    for (int r = 1; r <= rows; ++r) {
        const std::string n = std::to_string(r);
        const std::string a = token();
        const std::string b = token();
        sheetData += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"str\"><v>" + a + "</v></c><c r=\"B" + n
            + "\" t=\"s\"><v>" + std::to_string(r % 2) + "</v></c><c r=\"D" + n + "\"><v>" + n + ".5</v></c>"
            + "<c r=\"E" + n + "\" t=\"inlineStr\"><is><t>" + b + "</t></is></c></row>";
        expected += a + "\t" + (r % 2 ? "padded&tab;" : "first") + "\t\t" + n + ".5\t" + b + "\n";
    }
    const std::string bytes = makeXlsx({{"Data", sheetData, {}}}, strings);
    ASSERT_GT(bytes.size(), 1u << 20);
    EXPECT_EQ(readFirstSheet(bytes), expected);

    const std::string badIndex = sheetData + "<row r=\"40001\"><c r=\"C40001\" t=\"s\"><v>9</v></c></row>";
    EXPECT_NE(readFirstSheet(makeXlsx({{"Data", badIndex, {}}}, strings))
                  .find("The shared string index '9' of the cell 'C40001' of the sheet 'Data'"),
              std::string::npos);
    const std::string badXml = sheetData + "<row r=\"40001\"><c r=\"A40001\"><v>1</w></c></row>";
    EXPECT_NE(readFirstSheet(makeXlsx({{"Data", badXml, {}}}, strings)).find("is not well-formed XML"),
              std::string::npos);
}

} // namespace
