// The reader takes the same XML along several paths: small parts as whole documents, worksheets
// and shared strings streamed through the scanner, the usual cells and strings straight from the
// bytes. These tests hold the paths to one answer for the same input.

#include "qv_workbook_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qv::test::makeOds;
using qv::test::makeXlsx;
using qv::test::readFirstSheet;

std::string row(int number, const std::string &cells)
{
    return "<row r=\"" + std::to_string(number) + "\">" + cells + "</row>";
}

// Line ends written as character references are resolved first; then a carriage return directly
// followed by a line feed is one line feed, as for line ends written out. Each text is read as a
// shared string, an inline string, a formula's text result and an ods paragraph.
TEST(ReadingPaths, LineEndsFromCharacterReferencesReadAsWrittenOnes)
{
    struct Case
    {
        const char *written;
        const char *cell;
    };

    const Case cases[] = {
        { "a&#13;&#10;b", "a&hrt;b" },
        { "a&#xD;&#xA;b", "a&hrt;b" },
        { "a&#13;\nb", "a&hrt;b" },
        { "a&#13;\r\nb", "a&hrt;b" },
        { "a&#13;b", "a&srt;b" },
        { "a&#13;&#13;&#10;b", "a&crlf;b" },
        { "a&#10;&#13;b", "a&hrt;&srt;b" },
        { "a\r\nb", "a&hrt;b" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.written);
        const std::string text = c.written;
        const std::string sheet = row(1,
            "<c r=\"A1\" t=\"s\"><v>0</v></c>"
            "<c r=\"B1\" t=\"s\"><v>1</v></c>"
            "<c r=\"C1\" t=\"inlineStr\"><is><t>"
                + text
                + "</t></is></c>"
                  "<c r=\"D1\" t=\"str\"><v>"
                + text + "</v></c>");
        // The second string is the same text with a blank after "<si", off the plain path.
        const std::string strings = "<si><t>" + text + "</t></si><si ><t>" + text + "</t></si>";
        const std::string expected =
            std::string(c.cell) + "\t" + c.cell + "\t" + c.cell + "\t" + c.cell + "\n";
        EXPECT_EQ(readFirstSheet(makeXlsx({ { "Data", sheet, {} } }, strings)), expected);
        EXPECT_EQ(readFirstSheet(makeOds({},
                                     "<table:table table:name=\"T\"><table:table-row>"
                                     "<table:table-cell><text:p>"
                                         + text
                                         + "</text:p></table:table-cell>"
                                           "</table:table-row></table:table>"),
                      "book.ods"),
            std::string(c.cell) + "\n");
    }
}

// A reference to an entity that no document declares, and a character reference to a character
// that XML does not allow, are refused in every part, whether the part is read whole or streamed.
TEST(ReadingPaths, EveryPartRefusesWhatTheStreamedPartsRefuse)
{
    struct Case
    {
        const char *where;
        std::string bytes;
        const char *fault;
    };

    const std::string sheet = row(1, "<c r=\"A1\" t=\"str\"><v>x</v></c>");
    auto withSheetName = [&](const std::string &name) { return makeXlsx({ { name, sheet, {} } }); };
    auto withFill = [&](const std::string &rgb) {
        return makeXlsx({ { "Data", row(1, "<c r=\"A1\" s=\"1\"><v>1</v></c>"), {} } }, {},
            "<fills><fill><patternFill patternType=\"solid\"><bgColor rgb=\"" + rgb
                + "\"/></patternFill></fill></fills><cellStyleXfs><xf/></cellStyleXfs>"
                  "<cellXfs><xf/><xf fillId=\"0\"/></cellXfs>");
    };
    auto odsWith = [](const std::string &text) {
        return makeOds({},
            "<table:table table:name=\"T\"><table:table-row><table:table-cell><text:p>" + text
                + "</text:p></table:table-cell></table:table-row></table:table>");
    };
    const Case cases[] = {
        { "worksheet",
            makeXlsx({ { "Data", row(1, "<c r=\"A1\" t=\"str\"><v>&foo;</v></c>"), {} } }),
            "the unknown entity '&foo;'" },
        { "shared strings",
            makeXlsx({ { "Data", row(1, "<c r=\"A1\" t=\"s\"><v>0</v></c>"), {} } },
                "<si><t>&foo;</t></si>"),
            "the unknown entity '&foo;'" },
        { "workbook", withSheetName("&foo;"), "the unknown entity '&foo;'" },
        { "styles", withFill("&foo;"), "the unknown entity '&foo;'" },
        { "styles, a bare ampersand", withFill("FF&FF"), "an '&' that starts no entity" },
        { "styles, a character XML does not allow", withFill("&#1;"),
            "a character reference to a character XML does not allow" },
        { "ods content", odsWith("&foo;"), "the unknown entity '&foo;'" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where);
        const std::string file = std::string(c.where).starts_with("ods") ? "book.ods" : "book.xlsx";
        const std::string message = readFirstSheet(c.bytes, file);
        EXPECT_EQ(message.rfind("ERROR: ", 0), 0u) << message;
        EXPECT_NE(message.find(c.fault), std::string::npos) << message;
    }
    // The five predefined entities and character references read alike in every part.
    EXPECT_EQ(readFirstSheet(withSheetName("a&amp;&lt;&#233;")), "x\n");
    EXPECT_EQ(readFirstSheet(withFill("FF&#70;F0000")).rfind("ERROR", 0), std::string::npos);
}

} // namespace
