#include "qv_fuzz_support.h"

#include <gtest/gtest.h>

#include <random>
#include <test_support/qv_workbook_writer.h>

namespace {

// Seeds for the five paths of fuzzOne, each a valid input of its kind, the worksheet once more for
// the XML path, whose cells the scanner can take whole, shared strings, and inputs the libFuzzer
// target found.
std::vector<std::string> seeds()
{
    const std::string sheet =
        "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c>"
        "<c r=\"C1\" s=\"1\"><v>45000.5</v></c><c r=\"D1\" "
        "t=\"inlineStr\"><is><t>x&amp;y</t></is></c>"
        "</row><row r=\"3\"><c r=\"B3\" s=\"2\"><v>0.3</v></c><c r=\"C3\" t=\"b\"><v>1</v></c>"
        "<c r=\"D3\" t=\"str\"><v><![CDATA[c]]>t&#x41;</v></c></row></sheetData></worksheet>";
    const std::string content =
        "<office:document-content><office:automatic-styles><style:style style:name=\"a\" "
        "style:family=\"table-cell\">"
        "<style:table-cell-properties "
        "fo:background-color=\"#ff0000\"/></style:style></office:automatic-styles>"
        "<office:body><table:table table:name=\"T\"><table:table-row "
        "table:number-rows-repeated=\"2\">"
        "<table:table-cell table:style-name=\"a\" table:number-columns-repeated=\"3\" "
        "office:value-type=\"float\" "
        "office:value=\"1.5\"/><table:table-cell><text:p>p<text:span>q</text:span></text:p><text:p/"
        "></table:table-cell>"
        "</table:table-row><table:table-row><table:table-cell office:value-type=\"date\" "
        "office:date-value=\"2024-01-02T03:04:05Z\"/>"
        "<table:table-cell office:value-type=\"time\" "
        "office:time-value=\"PT01H02M03S\"/></table:table-row>"
        "</table:table></office:body></office:document-content>";
    const std::string xlsx =
        qv::test::makeXlsx({ { "S", {}, sheet } }, "<si><t>a</t></si><si><r><t>b</t></r></si>",
            "<fills><fill><patternFill><bgColor rgb=\"FFFF0000\"/></patternFill></fill></fills>"
            "<cellStyleXfs><xf/></cellStyleXfs><cellXfs><xf/><xf numFmtId=\"14\" "
            "fillId=\"0\"/></cellXfs>");
    return { std::string(1, '\0') + xlsx,
        std::string(1, '\1')
            + "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY x \"y\">]><a b='&lt;1' "
              "c=\"2\">t<!--c--><d/>&#233;\r\nx<?pi d?></a>",
        std::string(1, '\2') + sheet, std::string(1, '\6') + sheet, std::string(1, '\3') + content,
        std::string(1, '\7')
            + "<si><t>a</t></si><si><t xml:space=\"preserve\"> b\t</t></si><si><t>c&amp;d</t></si>"
              "<si><r><t>e</t></r></si>",
        std::string(1, '\4')
            + "a,\"b\"\"c\",d\r\n\"e\nf\";g\th\n\x1B"
              "i\x1B,",
        // A bad entity in an attribute value, then an end tag without a name: the walk that
        // asks for the attribute first fails there, the other at the end tag.
        std::string(1, '\1') + "<w r=\"7\"><c r=\"B7&\" s=\"2\"><v>1</v></\x11\x4F></c></w>" };
}

// Random byte-level mutations of the seeds, a fixed number of rounds from a fixed start, so the
// test is repeatable; the libFuzzer target runs the same function without bounds.
TEST(SpreadsheetFuzz, MutatedInputsEndInAResultOrAClearError)
{
    std::mt19937 random(20260316);
    const std::vector<std::string> inputs = seeds();
    for (const std::string &seed : inputs)
        ASSERT_TRUE(
            qv::fuzz::fuzzOne(reinterpret_cast<const std::uint8_t *>(seed.data()), seed.size()));
    const int rounds = 400;
    for (int round = 0; round < rounds; ++round) {
        std::string input = inputs[static_cast<std::size_t>(round) % inputs.size()];
        const int mutations = 1 + static_cast<int>(random() % 4);
        for (int m = 0; m < mutations && input.size() > 1; ++m) {
            const std::size_t at = 1 + random() % (input.size() - 1);
            switch (random() % 5) {
            case 0:
                input[at] = static_cast<char>(random());
                break;
            case 1:
                input.erase(at, 1 + random() % 8);
                break;
            case 2:
                input.insert(
                    at, input.substr(1 + random() % (input.size() - 1), 1 + random() % 16));
                break;
            case 3:
                input.insert(at, 1, "<>&;\"'/=\r\n\x1B,;#"[random() % 15]);
                break;
            default:
                input[at] = static_cast<char>(input[at] ^ (1 << (random() % 8)));
                break;
            }
        }
        SCOPED_TRACE("round " + std::to_string(round));
        EXPECT_TRUE(
            qv::fuzz::fuzzOne(reinterpret_cast<const std::uint8_t *>(input.data()), input.size()))
            << "reading in pieces differs for: " << input.substr(1);
    }
}

} // namespace
