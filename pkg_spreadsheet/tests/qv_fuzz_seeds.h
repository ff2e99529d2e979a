#pragma once

// Seed inputs of the reader's fuzz target, one or more for each of its paths, made with the
// tests' workbook writer: small valid inputs of each kind, which the fuzzer then mutates. The
// first byte of each chooses the path (see fuzzOne()). The unit test runs them too.

#include <test_support/qv_workbook_writer.h>

#include <string>
#include <vector>

namespace qv::fuzz {

struct Seed
{
    std::string name; // a file name for the corpus folder
    std::string bytes; // the path byte, then the body
};

// Path bytes of fuzzOne(): the value modulo 5 picks the path, and the rest of it the piece
// sizes of the XML path and the kind of part of the worksheet path.
enum PathByte : char {
    kArchive = 0,
    kXmlInPieces = 1,
    kWorksheet = 2,
    kOdsContent = 3,
    kDelimited = 4,
    kXmlInOtherPieces = 6,
    kSharedStrings = 7,
};

inline std::string seedWorksheetData()
{
    return "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c>"
           "<c r=\"C1\" s=\"1\"><v>45000.5</v></c><c r=\"D1\" "
           "t=\"inlineStr\"><is><t>x&amp;y</t></is></c>"
           "</row><row r=\"3\"><c r=\"B3\" s=\"2\"><v>0.3</v></c><c r=\"C3\" t=\"b\"><v>1</v></c>"
           "<c r=\"D3\" t=\"str\"><v><![CDATA[c]]>t&#x41;</v></c></row>";
}

inline std::string seedWorksheet()
{
    return "<worksheet><sheetData>" + seedWorksheetData() + "</sheetData></worksheet>";
}

inline std::string seedStyles()
{
    return "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy hh:mm\"/>"
           "</numFmts><fills><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
           "patternType=\"solid\"><fgColor rgb=\"FF00FF00\"/><bgColor indexed=\"10\"/>"
           "</patternFill></fill><fill><patternFill><bgColor rgb=\"FFFF0000\"/></patternFill>"
           "</fill></fills><cellStyleXfs><xf/></cellStyleXfs><cellXfs><xf/><xf numFmtId=\"14\" "
           "fillId=\"1\"/><xf numFmtId=\"164\" fillId=\"2\" applyFill=\"1\"/><xf numFmtId=\"21\"/>"
           "<xf numFmtId=\"22\"/></cellXfs><colors><indexedColors><rgbColor rgb=\"FF123456\"/>"
           "</indexedColors></colors>";
}

inline std::string seedSharedStrings()
{
    return "<si><t>a</t></si><si><t xml:space=\"preserve\"> b\t</t></si><si><t>c&amp;d</t></si>"
           "<si><r><rPr><b/></rPr><t>e</t></r><r><t>f</t></r><rPh><t>g</t></rPh></si>";
}

// Dates, times and date-times in every style, whole days and fractions, repeated rows and gaps
// between cells and rows.
inline std::string seedDatesAndGaps()
{
    return "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>1</v></c><c r=\"B1\" s=\"2\"><v>45292.75</v></c>"
           "<c r=\"E1\" s=\"3\"><v>0.5</v></c><c r=\"F1\" s=\"4\"><v>60</v></c></row>"
           "<row r=\"2\"><c s=\"1\"><v>-1</v></c><c><v>1E3</v></c><c t=\"e\"><v>#N/A</v></c>"
           "<c t=\"n\"><f>A1+1</f><v>2</v></c></row><row r=\"9\" spans=\"1:3\"><c r=\"AA9\" "
           "t=\"s\"><v>0</v></c></row>";
}

inline std::string seedOdsStyles()
{
    return "<style:style style:name=\"a\" style:family=\"table-cell\">"
           "<style:table-cell-properties fo:background-color=\"#ff0000\"/></style:style>"
           "<style:style style:name=\"b\" style:family=\"table-cell\">"
           "<style:table-cell-properties fo:background-color=\"transparent\"/></style:style>";
}

inline std::string seedOdsBody()
{
    return "<table:table table:name=\"T\"><table:table-column "
           "table:number-columns-repeated=\"4\"/><table:table-row "
           "table:number-rows-repeated=\"2\"><table:table-cell table:style-name=\"a\" "
           "table:number-columns-repeated=\"3\" office:value-type=\"float\" office:value=\"1.5\">"
           "<text:p>1,5</text:p></table:table-cell><table:table-cell><text:p>p<text:span>q"
           "</text:span><text:s text:c=\"2\"/>r</text:p><text:p/></table:table-cell>"
           "</table:table-row><table:table-row><table:table-cell office:value-type=\"date\" "
           "office:date-value=\"2024-01-02T03:04:05Z\"/><table:table-cell "
           "office:value-type=\"time\" office:time-value=\"PT01H02M03S\"/><table:table-cell "
           "office:value-type=\"boolean\" "
           "office:boolean-value=\"true\"/><table:covered-table-cell/>"
           "<table:table-cell office:value-type=\"percentage\" office:value=\"0.25\" "
           "table:style-name=\"b\"/><table:table-cell office:value-type=\"currency\" "
           "office:value=\"3\"/></table:table-row><table:table-row table:number-rows-repeated="
           "\"1048000\"><table:table-cell table:number-columns-repeated=\"16000\"/>"
           "</table:table-row></table:table><table:table table:name=\"U\"><table:table-row>"
           "<table:table-cell office:value-type=\"string\"><text:p>x</text:p></table:table-cell>"
           "</table:table-row></table:table>";
}

inline std::vector<Seed> seedInputs()
{
    const std::string odsContent = "<office:document-content><office:automatic-styles>"
        + seedOdsStyles() + "</office:automatic-styles><office:body><office:spreadsheet>"
        + seedOdsBody() + "</office:spreadsheet></office:body></office:document-content>";
    const std::string xlsx = test::makeXlsx(
        { { "S", seedWorksheetData(), {} }, { "Daten \xC3\xA9", seedDatesAndGaps(), {} } },
        seedSharedStrings(), seedStyles());
    // An xlsm package: the same parts, a macro-enabled content type and a stored macro part.
    std::vector<test::ZipEntry> xlsm =
        test::xlsxEntries({ { "M", seedWorksheetData(), {} } }, seedSharedStrings(), seedStyles());
    xlsm.insert(xlsm.begin(),
        { "[Content_Types].xml",
            "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
            "content-types\"><Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
            "vnd.ms-excel.sheet.macroEnabled.main+xml\"/></Types>" });
    xlsm.push_back({ "xl/vbaProject.bin", std::string("\xD0\xCF\x11\xE0", 4), true });
    std::vector<test::ZipEntry> stored = test::xlsxEntries({ { "S", seedWorksheetData(), {} } });
    for (test::ZipEntry &entry : stored) {
        entry.stored = true;
    }

    const auto seed = [](PathByte path, const std::string &body) {
        return std::string(1, static_cast<char>(path)) + body;
    };
    return {
        { "archive-xlsx", seed(kArchive, xlsx) },
        { "archive-xlsm", seed(kArchive, test::makeZip(xlsm)) },
        { "archive-xlsx-stored", seed(kArchive, test::makeZip(stored)) },
        { "archive-ods", seed(kArchive, test::makeOds(seedOdsStyles(), seedOdsBody())) },
        { "xml-doctype",
            seed(kXmlInPieces,
                "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY x \"y\">]><a b='&lt;1' "
                "c=\"2\">t<!--c--><d/>&#233;\r\nx<?pi d?></a>") },
        { "xml-worksheet", seed(kXmlInOtherPieces, seedWorksheet()) },
        // A bad entity in an attribute value, then an end tag without a name: the walk that asks
        // for the attribute first fails there, the other at the end tag.
        { "xml-bad-entity-then-bad-end-tag",
            seed(kXmlInPieces, "<w r=\"7\"><c r=\"B7&\" s=\"2\"><v>1</v></\x11\x4F></c></w>") },
        { "worksheet", seed(kWorksheet, seedWorksheet()) },
        { "worksheet-dates-and-gaps",
            seed(kWorksheet,
                "<worksheet><sheetData>" + seedDatesAndGaps() + "</sheetData></worksheet>") },
        { "shared-strings", seed(kSharedStrings, seedSharedStrings()) },
        { "ods-content", seed(kOdsContent, odsContent) },
        { "csv-comma-utf8",
            seed(kDelimited, "\xEF\xBB\xBFName,\"b\"\"c\",d\r\n\"e\nf\",\xC3\xA9,g\r\n,,\n") },
        { "csv-semicolon-latin1",
            seed(kDelimited,
                "Naam;Stra\xDF"
                "e\rA;\xE9t\xE9\r") },
        { "tsv-escape",
            seed(kDelimited,
                "a\tb\t\x1B"
                "c\td\x1B\n\x1B"
                "e\x1B\t\"f\";g\n") },
    };
}

} // namespace qv::fuzz
