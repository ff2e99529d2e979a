// The reader takes the same XML along several paths: small parts as whole documents, worksheets
// and shared strings streamed through the scanner, the usual cells and strings straight from the
// bytes. These tests hold the paths to one answer for the same input.

#include "qv_workbook_test_support.h"
#include "qv_zip_archive_p.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qv::test::makeOds;
using qv::test::makeXlsx;
using qv::test::readFirstSheet;

std::string sheetRow(int number, const std::string &cells)
{
    return "<row r=\"" + std::to_string(number) + "\">" + cells + "</row>";
}

// Line ends written as character references are resolved first; then a carriage return directly
// followed by a line feed is one line feed, as for line ends written out. Each text is read as a
// shared string (straight from the bytes and through the scanner), an inline string, a formula's
// text result, all streamed, and as an ods paragraph, from a part read whole.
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
        // Entities and references read alike in a part read whole (ods) and streamed (xlsx).
        { "a&amp;b&lt;c&gt;&quot;&apos;", "a&b<c>\"'" },
        { "&#233;&#xE9;&#x1F600;", "\xC3\xA9\xC3\xA9\xF0\x9F\x98\x80" },
        { "&#9;a&#32;", "&tab;a" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.written);
        const std::string text = c.written;
        const std::string sheet = sheetRow(1,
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

// A reference to an entity that no document declares, a character reference to a character
// that XML does not allow, and a NUL byte are refused in every part, whether the part is read
// whole or streamed.
TEST(ReadingPaths, EveryPartRefusesWhatTheStreamedPartsRefuse)
{
    struct Case
    {
        const char *where;
        std::string bytes;
        const char *fault;
    };

    const std::string sheet = sheetRow(1, "<c r=\"A1\" t=\"str\"><v>x</v></c>");
    auto withSheetName = [&](const std::string &name) { return makeXlsx({ { name, sheet, {} } }); };
    auto withFill = [&](const std::string &rgb) {
        return makeXlsx({ { "Data", sheetRow(1, "<c r=\"A1\" s=\"1\"><v>1</v></c>"), {} } }, {},
            "<fills><fill><patternFill patternType=\"solid\"><bgColor rgb=\"" + rgb
                + "\"/></patternFill></fill></fills><cellStyleXfs><xf/></cellStyleXfs>"
                  "<cellXfs><xf/><xf fillId=\"0\"/></cellXfs>");
    };
    auto odsWith = [](const std::string &text) {
        return makeOds({},
            "<table:table table:name=\"T\"><table:table-row><table:table-cell><text:p>" + text
                + "</text:p></table:table-cell></table:table-row></table:table>");
    };
    const std::string nul(1, '\0');
    const Case cases[] = {
        { "worksheet",
            makeXlsx({ { "Data", sheetRow(1, "<c r=\"A1\" t=\"str\"><v>&foo;</v></c>"), {} } }),
            "the unknown entity '&foo;'" },
        { "shared strings",
            makeXlsx({ { "Data", sheetRow(1, "<c r=\"A1\" t=\"s\"><v>0</v></c>"), {} } },
                "<si><t>&foo;</t></si>"),
            "the unknown entity '&foo;'" },
        { "workbook", withSheetName("&foo;"), "the unknown entity '&foo;'" },
        { "styles", withFill("&foo;"), "the unknown entity '&foo;'" },
        { "styles, a bare ampersand", withFill("FF&FF"), "an '&' that starts no entity" },
        { "styles, a character XML does not allow", withFill("&#1;"),
            "a character reference to a character XML does not allow" },
        { "ods content", odsWith("&foo;"), "the unknown entity '&foo;'" },
        // A NUL byte ends the text for a whole-document parser; every part refuses it alike.
        { "worksheet, a NUL byte",
            makeXlsx({ { "Data",
                sheetRow(1, "<c r=\"A1\" t=\"inlineStr\"><is><t>-" + nul + "</t></is></c>"),
                {} } }),
            "the text holds a NUL character" },
        { "shared strings, a NUL byte",
            makeXlsx({ { "Data", sheetRow(1, "<c r=\"A1\" t=\"s\"><v>0</v></c>"), {} } },
                "<si><t>a" + nul + "</t></si>"),
            "the text holds a NUL character" },
        { "ods content, a NUL byte", odsWith("-" + nul + nul), "the text holds a NUL character" },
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

// A cell reaches the table along one of three paths: straight from the bytes (the plainest form),
// taken whole as a leaf element by the scanner (one more blank after "<c"), or collected node by
// node (white space before "</c>", which a leaf element may not hold). Every cell reads alike
// along each path it can take, faults included (their byte offsets aside).
TEST(ReadingPaths, CellsReadAlikeAlongEveryPath)
{
    qv::test::TimeZone zone("UTC");
    const std::string styles = "<numFmts><numFmt numFmtId=\"164\" formatCode=\"0.0\"/></numFmts>"
                               "<cellXfs><xf/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/>"
                               "<xf numFmtId=\"49\"/></cellXfs>";
    const std::string strings = "<si><t>zero</t></si><si><t> one&#13;&#10;</t></si>";
    const std::string cells[] = {
        "<c r=\"A1\" t=\"s\"><v>1</v></c>",
        "<c r=\"B1\" s=\"1\"><v>45000.25</v></c>",
        "<c r=\"C1\" s=\"2\"><v>7</v></c>",
        "<c r=\"D1\" s=\"3\"><v>007</v></c>",
        "<c r=\"E1\" t=\"str\"><v>a&amp;b&#13;&#10;c\r\nd</v></c>",
        "<c r=\"F1\" t=\"inlineStr\"><is><t>in&#9;line</t></is></c>",
        "<c r=\"G1\" t=\"b\"><v>1</v></c>",
        "<c r=\"H1\" t=\"e\"><v>#N/A</v></c>",
        "<c r=\"I1\"><v>-0.50</v></c>",
        "<c t=\"str\" r=\"K1\"><v>  padded  </v></c>",
        "<c r=\"L1\"><f>1+1</f><v>2</v></c>",
        "<c r=\"M1\" t=\"str\"><v></v></c>",
    };
    const std::string faults[] = {
        "<c r=\"A2\" t=\"s\"><v>2</v></c>",
        "<c r=\"A2\"><v>x</v></c>",
        "<c r=\"A2\" t=\"s\"><f>1</f></c>",
        "<c r=\"A2\" t=\"inlineStr\"><v>1</v></c>",
        "<c r=\"A2\"><v>&bad;</v></c>",
        "<c r=\"A2\" s=\"9\"><v>1</v></c>",
    };
    auto leaf = [](std::string xml) {
        for (std::size_t at = xml.find("<c "); at != std::string::npos;
             at = xml.find("<c ", at + 4)) {
            xml.insert(at + 2, " ");
        }
        return xml;
    };
    auto nodeByNode = [](std::string xml) {
        for (std::size_t at = xml.find(">!</c>"); at != std::string::npos;
             at = xml.find(">!</c>", at)) {
            xml.replace(at, 6, "> </c>");
        }
        return xml;
    };
    auto withoutOffsets = [](std::string text) {
        const std::size_t at = text.find(" (at byte ");
        return at == std::string::npos ? text : text.substr(0, at);
    };
    auto read = [&](const std::string &data) {
        return withoutOffsets(readFirstSheet(makeXlsx({ { "Data", data, {} } }, strings, styles)));
    };
    // "!" marks the end of each cell's children: nothing along the first two paths.
    auto marked = [](std::string cell) { return cell.replace(cell.rfind("</c>"), 4, "!</c>"); };
    auto unmarked = [](std::string xml) {
        for (std::size_t at = xml.find("!</c>"); at != std::string::npos;
             at = xml.find("!</c>", at)) {
            xml.erase(at, 1);
        }
        return xml;
    };
    std::string all;
    for (const std::string &c : cells) {
        all += marked(c);
    }
    const std::string plain = read(sheetRow(1, unmarked(all)));
    EXPECT_EQ(plain.rfind("ERROR", 0), std::string::npos) << plain;
    EXPECT_EQ(plain,
        "one&hrt;\t2023-03-15T06:00:00.000\t7\t7\ta&b&hrt;c&hrt;d\tin&tab;line\ttrue\t#N/"
        "A\t-0.5\t\t"
        "padded\t2\n");
    EXPECT_EQ(read(leaf(sheetRow(1, unmarked(all)))), plain);
    EXPECT_EQ(read(nodeByNode(sheetRow(1, all))), plain);
    for (const std::string &fault : faults) {
        SCOPED_TRACE(fault);
        const std::string data = sheetRow(1, unmarked(all)) + sheetRow(2, fault);
        const std::string message = read(data);
        EXPECT_EQ(message.rfind("ERROR: ", 0), 0u) << message;
        EXPECT_EQ(read(leaf(data)), message);
        EXPECT_EQ(read(nodeByNode(sheetRow(1, all) + sheetRow(2, marked(fault)))), message);
    }
}

} // namespace

namespace {

// XML allows a UTF-8 document to begin with the byte-order mark: a part that begins with it reads
// as the same part without it, whichever path reads the part (relationships, workbook and styles
// whole, worksheets, shared strings and the ods content streamed).
TEST(ReadingPaths, PartsBeginningWithAByteOrderMarkReadAsWithout)
{
    const std::string bom = "\xEF\xBB\xBF";
    auto withMark = [&](std::vector<qv::test::ZipEntry> entries, const std::string &path) {
        for (qv::test::ZipEntry &entry : entries) {
            if (path == "*" ? entry.path != "mimetype" : entry.path == path) {
                entry.content.insert(0, bom);
            }
        }
        return qv::test::makeZip(entries);
    };
    const auto xlsx = qv::test::xlsxEntries(
        { { "S", sheetRow(1, "<c r=\"A1\" t=\"s\" s=\"1\"><v>0</v></c><c r=\"B1\"><v>7</v></c>"),
            {} } },
        "<si><t>one</t></si>",
        "<fills count=\"1\"><fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFF0000\"/>"
        "</patternFill></fill></fills><cellXfs><xf/><xf fillId=\"0\"/></cellXfs>");
    const std::string xlsxSheet = readFirstSheet(qv::test::makeZip(xlsx));
    ASSERT_EQ(xlsxSheet, "one\t7\n");
    for (const char *path : { "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
             "xl/sharedStrings.xml", "xl/styles.xml", "xl/worksheets/sheet1.xml", "*" }) {
        SCOPED_TRACE(path);
        EXPECT_EQ(readFirstSheet(withMark(xlsx, path)), xlsxSheet);
    }

    const std::string ods = makeOds({},
        "<table:table table:name=\"T\"><table:table-row><table:table-cell><text:p>one</text:p>"
        "</table:table-cell></table:table-row></table:table>");
    ASSERT_EQ(readFirstSheet(ods, "book.ods"), "one\n");
    std::vector<qv::test::ZipEntry> odsEntries = {
        { "mimetype", "application/vnd.oasis.opendocument.spreadsheet", true },
        { "content.xml", *qv::ZipArchive(ods).read("content.xml") },
    };
    EXPECT_EQ(readFirstSheet(withMark(odsEntries, "content.xml"), "book.ods"), "one\n");

    // At the very beginning only, and once: anywhere else it is text outside the root element.
    odsEntries[1].content.insert(0, bom + bom);
    EXPECT_NE(readFirstSheet(qv::test::makeZip(odsEntries), "book.ods")
                  .find("The part 'content.xml' is not well-formed XML: text before the root "
                        "element (at byte 3)"),
        std::string::npos);
}

} // namespace
