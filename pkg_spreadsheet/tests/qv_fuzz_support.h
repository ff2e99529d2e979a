#pragma once

// One input of the reader's fuzz targets. The first byte chooses the path: a whole archive, XML
// read in pieces of random sizes by the worksheet scanner (checked against reading it whole), a
// worksheet or an ods content part packed into a valid archive, or delimited text. The XML path
// also walks the document taking small elements whole where the scanner can, which must give
// the same nodes, or the same error, as reading it node by node. Every input
// must end in a result or a SpreadsheetError: anything else (a crash, a sanitizer report, an
// exception of another kind, a differing result) is a finding.

#include "qv_csv_p.h"
#include "qv_spreadsheet_decoder_p.h"
#include "qv_text_p.h"
#include "qv_xlsx_decoder_p.h"
#include "qv_xml_scanner_p.h"

#include <pkg_spreadsheet/qv_spreadsheet_error.h>
#include <test_support/qv_workbook_writer.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace qv::fuzz {

// How a walk reads the nodes: next() alone, or tryLeafElement() wherever it takes an element.
enum class Walk { Events, Leaves };

// The record of a walk over a document: its nodes as text, or the error that stopped it.
struct Scan
{
    std::string nodes;
    std::string error; // empty when the walk reached the end
    bool leafThrew = false; // the error came from tryLeafElement()
    std::size_t leaves = 0; // elements tryLeafElement() took whole
};

// Appends a node in the form the walks share: event, depth, name, a few attributes, text.
template <typename Attribute>
void recordNode(std::string &out, XmlScanner::Event event, std::size_t depth, std::string_view name,
    Attribute attribute, std::string_view text)
{
    out += std::to_string(static_cast<int>(event)) + ":" + std::to_string(depth) + ":";
    if (event == XmlScanner::Event::StartElement || event == XmlScanner::Event::EndElement) {
        {
            out += name;
        }
    }
    if (event == XmlScanner::Event::StartElement) {
        for (const char *key : { "r", "s", "t", "b", "c", "x:y" }) {
            if (const std::optional<std::string_view> value = attribute(key)) {
                {
                    out += std::string(" ") + key + "=" + std::string(*value);
                }
            }
        }
    }
    if (event == XmlScanner::Event::Text) {
        {
            out += text;
        }
    }
    out += "\n";
}

// Walks a document read in pieces whose sizes follow the seed (0: whole). The Leaves walk writes
// an element taken whole as the StartElement, Text and EndElement nodes next() gives for it, so
// both walks of one document must give the same record. With a carry, the pieces are read in
// place as the chunks of a read-ahead source that carries up to that many bytes in front of
// each (ZipArchive::Reader::readInPlace()), in the same sizes.
inline Scan scan(std::string_view xml, std::uint32_t seed, Walk walk, std::size_t carry = 0)
{
    using Event = XmlScanner::Event;
    std::size_t position = 0;
    std::uint32_t state = seed;
    auto nextPiece = [&](std::size_t size) {
        std::size_t piece = size;
        if (seed != 0) {
            state = state * 1103515245u + 12345u;
            piece = std::min<std::size_t>(size, 1 + (state >> 16) % 17);
        }
        return std::min(piece, xml.size() - position);
    };
    XmlScanner scanner(
        [&](char *buffer, std::size_t size) {
            const std::size_t piece = nextPiece(size);
            std::copy_n(xml.data() + position, piece, buffer);
            position += piece;
            return piece;
        },
        "fuzz.xml");
    // The chunks given last, which the carried bytes may lie in.
    std::deque<std::string> chunks;
    if (carry > 0) {
        scanner.setChunkSource(
            [&](std::string_view carried) -> std::string_view {
                if (carried.size() > carry) {
                    std::abort(); // more than the source carries
                }
                const std::size_t piece = nextPiece(xml.size());
                if (piece == 0) {
                    return carried;
                }
                chunks.push_back(std::string(carried) + std::string(xml.substr(position, piece)));
                position += piece;
                if (chunks.size() > 2) {
                    chunks.pop_front();
                }
                return chunks.back();
            },
            carry);
    }
    const auto none = [](std::string_view) { return std::optional<std::string_view>(); };
    Scan result;
    bool inLeaf = false;
    try {
        for (;;) {
            inLeaf = walk == Walk::Leaves;
            if (inLeaf && scanner.tryLeafElement()) {
                ++result.leaves;
                const std::size_t depth = scanner.depth();
                recordNode(result.nodes, Event::StartElement, depth + 1, scanner.name(),
                    [&](std::string_view key) { return scanner.attribute(key); }, {});
                for (std::size_t i = 0; i < scanner.childCount(); ++i) {
                    recordNode(result.nodes, Event::StartElement, depth + 2, scanner.childName(i),
                        [&](std::string_view key) { return scanner.childAttribute(i, key); }, {});
                    if (!scanner.childText(i).empty()) {
                        {
                            recordNode(result.nodes, Event::Text, depth + 2, {}, none,
                                scanner.childText(i));
                        }
                    }
                    recordNode(
                        result.nodes, Event::EndElement, depth + 1, scanner.childName(i), none, {});
                }
                recordNode(result.nodes, Event::EndElement, depth, scanner.name(), none, {});
                continue;
            }
            inLeaf = false;
            const Event event = scanner.next();
            recordNode(
                result.nodes, event, scanner.depth(), scanner.name(),
                [&](std::string_view key) { return scanner.attribute(key); }, scanner.text());
            if (event == Event::End) {
                {
                    break;
                }
            }
        }
    } catch (const SpreadsheetError &error) {
        result.error = error.what();
        result.leafThrew = inLeaf;
    }
    return result;
}

// The nodes of a walk, or "error": which fault is met first depends on how much has arrived
// (invalid UTF-8 is found as the bytes arrive, other faults as the nodes are read), so across
// piece sizes only the failure counts.
inline std::string outcome(const Scan &scan)
{
    return scan.error.empty() ? scan.nodes : "error";
}

// Whether two walks over the same pieces agree: the same nodes, or both an error. Not always the
// same error: an entity in an attribute value is resolved when the walk asks for it, which the
// node-by-node walk does right after the start tag and the leaf walk only after the element's end.
inline bool walksAgree(const Scan &events, const Scan &leaves)
{
    if (!events.error.empty() || !leaves.error.empty()) {
        {
            return !events.error.empty() && !leaves.error.empty();
        }
    }
    return events.nodes == leaves.nodes;
}

// The text of every sheet of the workbook, or "error" (with the message when asked).
inline std::string decodeWorkbook(const std::string &bytes, bool withMessage = false)
{
    try {
        auto decoder = SpreadsheetDecoder::decodeBytes(bytes);
        std::string text;
        for (auto &entry : decoder->tables()) {
            {
                text += SpreadsheetDecoder::toSheet(entry.second).toString() + "\f";
            }
        }
        return text;
    } catch (const SpreadsheetError &error) {
        return withMessage ? std::string("error: ") + error.what() : "error";
    }
}

// The worksheet data with one more blank after each "<c ", which keeps every cell out of the
// reader's plain-cell path and gives it to the XML scanner; it reads the same.
inline std::string spacedCells(std::string xml)
{
    for (std::size_t at = xml.find("<c "); at != std::string::npos; at = xml.find("<c ", at + 4)) {
        {
            xml.insert(at + 2, " ");
        }
    }
    return xml;
}

// The shared strings with one more blank after each "<si" that opens "<si><t", which keeps
// every entry out of the reader's plain path and gives it to the XML scanner; it reads the same.
// Where such bytes may stand inside text (CDATA, comments) nothing is changed.
inline std::string spacedSharedStrings(std::string xml)
{
    if (xml.find("<!") != std::string::npos) {
        {
            return xml;
        }
    }
    for (std::size_t at = xml.find("<si><t"); at != std::string::npos;
         at = xml.find("<si><t", at + 5)) {
        {
            xml.insert(at + 3, " ");
        }
    }
    return xml;
}

// The bytes decoded as the reader decodes a delimited file (UTF-8 without its byte-order mark,
// else Latin-1), then parsed with each of the three settings.
inline void parseDelimited(const std::string &bytes)
{
    std::string_view content(bytes);
    std::string latin1;
    if (!text::isValidUtf8(content)) {
        latin1 = text::latin1ToUtf8(content);
        content = latin1;
    } else if (content.substr(0, 3) == "\xEF\xBB\xBF") {
        content.remove_prefix(3);
    }
    const std::vector<std::string> lines = splitLines(content);
    for (const CSV *csv : { &CSV::comma(), &CSV::semicolon(), &CSV::tab() }) {
        try {
            Sheet(csv->parseLines(lines)).toString();
        } catch (const SpreadsheetError &) { }
    }
}

// Returns false when reading the XML in pieces gave another result than reading it whole, a
// worksheet read otherwise than with its cells spaced out, or shared strings otherwise than with
// their entries spaced out.
inline bool fuzzOne(const std::uint8_t *data, std::size_t size)
{
    if (size == 0) {
        {
            return true;
        }
    }
    const std::string body(reinterpret_cast<const char *>(data) + 1, size - 1);
    switch (data[0] % 5) {
    case 0:
        decodeWorkbook(body);
        return true;
    case 1: {
        const std::uint32_t seed = data[0] | 0x100u;
        const Scan whole = scan(body, 0, Walk::Events);
        const Scan pieces = scan(body, seed, Walk::Events);
        return outcome(pieces) == outcome(whole) && walksAgree(whole, scan(body, 0, Walk::Leaves))
            && walksAgree(pieces, scan(body, seed, Walk::Leaves));
    }
    case 2: {
        if (data[0] / 5 % 2 == 1) {
            // The body as the shared strings of a sheet that shows the first three.
            auto workbook = [](const std::string &strings) {
                return test::makeZip(
                    test::xlsxEntries({ { "S",
                                          "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c "
                                          "r=\"B1\" t=\"s\"><v>1</v></c>"
                                          "<c r=\"C1\" t=\"s\"><v>2</v></c></row>",
                                          {} } },
                        strings));
            };
            return decodeWorkbook(workbook(body))
                == decodeWorkbook(workbook(spacedSharedStrings(body)));
        }
        auto workbook = [](const std::string &sheet) {
            return test::makeZip(
                test::xlsxEntries({ { "S", {}, sheet } }, "<si><t>a</t></si><si><t>b</t></si>",
                    "<cellStyleXfs><xf/></cellStyleXfs><cellXfs><xf/>"
                    "<xf numFmtId=\"14\"/><xf numFmtId=\"21\" fillId=\"2\"/></cellXfs>"));
        };
        const std::string direct = decodeWorkbook(workbook(body));
        return direct == decodeWorkbook(workbook(spacedCells(body)));
    }
    case 3:
        if (data[0] / 5 % 2 == 1 && body.find('<') == std::string::npos) {
            // The body as the text of a cell, read whole (an ods paragraph) and streamed (an
            // inline string): entities, references and line ends must come out alike.
            const std::string ods = decodeWorkbook(test::makeOds({},
                "<table:table table:name=\"T\"><table:table-row><table:table-cell><text:p>" + body
                    + "</text:p></table:table-cell></table:table-row></table:table>"));
            const std::string xlsx = decodeWorkbook(test::makeXlsx({ { "T",
                "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + body + "</t></is></c></row>",
                {} } }));
            return ods == xlsx;
        }
        decodeWorkbook(
            test::makeZip({ { "mimetype", "application/vnd.oasis.opendocument.spreadsheet", true },
                { "content.xml", body } }));
        return true;
    default:
        parseDelimited(body);
        return true;
    }
}

} // namespace qv::fuzz
