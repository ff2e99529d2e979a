#pragma once

// One input of the reader's fuzz targets. The first byte chooses the path: a whole archive, XML
// read in pieces of random sizes by the worksheet scanner (checked against reading it whole), a
// worksheet or an ods content part packed into a valid archive, or delimited text. Every input
// must end in a result or a SpreadsheetError: anything else (a crash, a sanitizer report, an
// exception of another kind, a differing result) is a finding.

#include "qv_csv_p.h"
#include "qv_spreadsheet_decoder_p.h"
#include "qv_workbook_writer.h"
#include "qv_xml_scanner_p.h"

#include <pkg_spreadsheet/qv_spreadsheet_error.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace qv::fuzz {

// The nodes of a document as text, read in pieces whose sizes follow the seed (0: whole).
inline std::string scanAll(std::string_view xml, std::uint32_t seed)
{
    std::size_t position = 0;
    std::uint32_t state = seed;
    XmlScanner scanner(
        [&](char *buffer, std::size_t size) {
            std::size_t piece = size;
            if (seed != 0) {
                state = state * 1103515245u + 12345u;
                piece = std::min<std::size_t>(size, 1 + (state >> 16) % 17);
            }
            piece = std::min(piece, xml.size() - position);
            std::copy_n(xml.data() + position, piece, buffer);
            position += piece;
            return piece;
        },
        "fuzz.xml");
    std::string out;
    try {
        for (;;) {
            const XmlScanner::Event event = scanner.next();
            out += std::to_string(static_cast<int>(event)) + ":" + std::to_string(scanner.depth()) + ":";
            if (event == XmlScanner::Event::End)
                break;
            if (event == XmlScanner::Event::StartElement || event == XmlScanner::Event::EndElement)
                out += scanner.name();
            if (event == XmlScanner::Event::StartElement) {
                for (const char *name : {"r", "s", "t"}) {
                    if (const auto value = scanner.attribute(name))
                        out += std::string(" ") + name + "=" + std::string(*value);
                }
            }
            if (event == XmlScanner::Event::Text)
                out += scanner.text();
            out += "\n";
        }
    } catch (const SpreadsheetError &) {
        // Which fault is met first depends on how much has arrived (invalid UTF-8 is found
        // as the bytes arrive, other faults as the nodes are read), so only the failure counts.
        return "error";
    }
    return out;
}

inline void decodeWorkbook(const std::string &bytes)
{
    try {
        auto decoder = SpreadsheetDecoder::decodeBytes(bytes);
        for (auto &entry : decoder->tables())
            SpreadsheetDecoder::toSheet(entry.second).toString();
    } catch (const SpreadsheetError &) {
    }
}

inline void parseDelimited(const std::string &text)
{
    const std::vector<std::string> lines = splitLines(text);
    for (const CSV *csv : {&CSV::comma(), &CSV::semicolon(), &CSV::tab()}) {
        try {
            Sheet(csv->parseLines(lines)).toString();
        } catch (const SpreadsheetError &) {
        }
    }
}

// Returns false when reading the XML in pieces gave another result than reading it whole.
inline bool fuzzOne(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return true;
    const std::string body(reinterpret_cast<const char *>(data) + 1, size - 1);
    switch (data[0] % 5) {
    case 0:
        decodeWorkbook(body);
        return true;
    case 1: {
        const std::string whole = scanAll(body, 0);
        return scanAll(body, data[0] | 0x100u) == whole;
    }
    case 2:
        decodeWorkbook(test::makeZip(test::xlsxEntries({{"S", {}, body}}, "<si><t>a</t></si><si><t>b</t></si>",
                                                       "<cellStyleXfs><xf/></cellStyleXfs><cellXfs><xf/>"
                                                       "<xf numFmtId=\"14\"/><xf numFmtId=\"21\" fillId=\"2\"/></cellXfs>")));
        return true;
    case 3:
        decodeWorkbook(test::makeZip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet", true},
                                      {"content.xml", body}}));
        return true;
    default:
        parseDelimited(body);
        return true;
    }
}

} // namespace qv::fuzz
