#pragma once

// Workbooks for tests, fuzz targets and benchmarks, made in memory: a zip archive of the given
// entries (deflated, or stored); minimal xlsx and ods packages around given XML, for the
// reader's own cases; and a workbook of plain rows as office programs store one, for the
// briefing conversion. Header-only and free of Qt; a user links libzip.

#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>
#include <zip.h>

namespace qv::test {

struct ZipEntry
{
    std::string path;
    std::string content;
    bool stored = false;
};

// addMore, when given, adds further entries of its own (a streamed source, say) before the
// archive is written.
inline std::string makeZip(
    const std::vector<ZipEntry> &entries, const std::function<void(zip_t *)> &addMore = {})
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t *archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive) {
        throw std::runtime_error("cannot create a zip archive in memory");
    }
    zip_source_keep(buffer);
    for (const ZipEntry &entry : entries) {
        zip_source_t *source =
            zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
        const zip_int64_t index =
            zip_file_add(archive, entry.path.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            throw std::runtime_error("cannot add " + entry.path);
        }
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
            entry.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 1);
    }
    if (addMore) {
        addMore(archive);
    }
    if (zip_close(archive) != 0) {
        throw std::runtime_error("cannot write the zip archive");
    }
    zip_source_open(buffer);
    zip_source_seek(buffer, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(buffer);
    zip_source_seek(buffer, 0, SEEK_SET);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    zip_source_read(buffer, bytes.data(), static_cast<zip_uint64_t>(size));
    zip_source_close(buffer);
    zip_source_free(buffer);
    return bytes;
}

inline const char *kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline const char *kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// One worksheet of an xlsx package: its name and the XML between <sheetData> and </sheetData>,
// or a whole part when full is set.
struct XlsxSheet
{
    std::string name;
    std::string sheetData;
    std::string full;
};

// The entries of an xlsx package: workbook, relationships, the worksheets, and the shared
// strings and styles parts when given (empty: no part).
inline std::vector<ZipEntry> xlsxEntries(const std::vector<XlsxSheet> &sheets,
    const std::string &sharedStrings = {}, const std::string &styles = {})
{
    std::string workbook =
        std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                    "<workbook xmlns=\"")
        + kMainNs + "\" xmlns:r=\"" + kRelNs + "\"><sheets>";
    std::string rels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Relationships "
                       "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    std::vector<ZipEntry> entries;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const std::string id = "rId" + std::to_string(i + 1);
        workbook += "<sheet name=\"" + sheets[i].name + "\" sheetId=\"" + std::to_string(i + 1)
            + "\" r:id=\"" + id + "\"/>";
        rels += "<Relationship Id=\"" + id
            + "\" "
              "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
              "worksheet\" "
              "Target=\"worksheets/sheet"
            + std::to_string(i + 1) + ".xml\"/>";
        entries.push_back({ "xl/worksheets/sheet" + std::to_string(i + 1) + ".xml",
            sheets[i].full.empty() ? std::string("<?xml version=\"1.0\"?>\n<worksheet xmlns=\"")
                    + kMainNs + "\"><sheetData>" + sheets[i].sheetData + "</sheetData></worksheet>"
                                   : sheets[i].full });
    }
    if (!sharedStrings.empty()) {
        rels += "<Relationship Id=\"rIdS\" "
                "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                "relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>";
        entries.push_back({ "xl/sharedStrings.xml",
            std::string("<sst xmlns=\"") + kMainNs + "\">" + sharedStrings + "</sst>" });
    }
    if (!styles.empty()) {
        rels += "<Relationship Id=\"rIdT\" "
                "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                "relationships/styles\" Target=\"styles.xml\"/>";
        entries.push_back({ "xl/styles.xml",
            std::string("<styleSheet xmlns=\"") + kMainNs + "\">" + styles + "</styleSheet>" });
    }
    workbook += "</sheets></workbook>";
    rels += "</Relationships>";
    entries.insert(entries.begin(), { "xl/_rels/workbook.xml.rels", rels });
    entries.insert(entries.begin(), { "xl/workbook.xml", workbook });
    return entries;
}

inline std::string makeXlsx(const std::vector<XlsxSheet> &sheets,
    const std::string &sharedStrings = {}, const std::string &styles = {})
{
    return makeZip(xlsxEntries(sheets, sharedStrings, styles));
}

// An ods package whose content.xml holds the given automatic styles and body.
inline std::string makeOds(const std::string &automaticStyles, const std::string &body)
{
    const std::string content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
        "xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\" office:version=\"1.2\">"
        "<office:automatic-styles>"
        + automaticStyles + "</office:automatic-styles><office:body><office:spreadsheet>" + body
        + "</office:spreadsheet></office:body></office:document-content>";
    return makeZip({ { "mimetype", "application/vnd.oasis.opendocument.spreadsheet", true },
        { "content.xml", content } });
}

// The text with "&", "<", ">" and the double quote written as XML entities.
inline std::string escapeXml(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The column's letters for a 0-based index: 0 "A", 25 "Z", 26 "AA".
inline std::string columnLetters(std::size_t index)
{
    std::string letters;
    for (std::size_t n = index + 1; n > 0; n = (n - 1) / 26) {
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    }
    return letters;
}

// A workbook with one sheet ("Blad1") of the given rows, the way office programs store them:
// texts as shared strings, empty cells left out, and the content types and package
// relationships that the office suite needs to open it. Cells in `numberColumns` (0-based) whose
// text is a plain decimal integer without leading zeros are stored as numbers.
inline std::string makeRowsXlsx(const std::vector<std::vector<std::string>> &rows,
    const std::set<std::size_t> &numberColumns = {})
{
    const auto isPlainInteger = [](const std::string &text) {
        if (text.empty() || text.size() > 15 || (text.size() > 1 && text[0] == '0')) {
            return false;
        }
        for (const char c : text) {
            if (c < '0' || c > '9') {
                return false;
            }
        }
        return true;
    };
    std::string sheetData;
    std::string sharedStrings;
    std::unordered_map<std::string, std::size_t> stringIndex;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::string rowNumber = std::to_string(r + 1);
        sheetData += "<row r=\"" + rowNumber + "\">";
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const std::string &text = rows[r][c];
            if (text.empty()) {
                continue;
            }
            const std::string ref = columnLetters(c) + rowNumber;
            if (numberColumns.count(c) && isPlainInteger(text)) {
                sheetData += "<c r=\"" + ref + "\"><v>" + text + "</v></c>";
                continue;
            }
            const auto [it, added] = stringIndex.emplace(text, stringIndex.size());
            if (added) {
                sharedStrings += "<si><t xml:space=\"preserve\">" + escapeXml(text) + "</t></si>";
            }
            sheetData +=
                "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string(it->second) + "</v></c>";
        }
        sheetData += "</row>";
    }

    std::vector<ZipEntry> entries = xlsxEntries({ { "Blad1", sheetData, {} } }, sharedStrings);
    std::string contentTypes =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    if (!sharedStrings.empty()) {
        contentTypes += "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/"
                        "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>";
    }
    contentTypes += "</Types>";
    const std::string packageRels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    entries.insert(entries.begin(), { "_rels/.rels", packageRels });
    entries.insert(entries.begin(), { "[Content_Types].xml", contentTypes });
    return makeZip(entries);
}

// Writes makeRowsXlsx(rows, numberColumns) to `path`. Throws std::runtime_error when the file
// cannot be written.
inline void writeWorkbook(const std::string &path,
    const std::vector<std::vector<std::string>> &rows,
    const std::set<std::size_t> &numberColumns = {})
{
    const std::string bytes = makeRowsXlsx(rows, numberColumns);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        throw std::runtime_error("Cannot write workbook " + path);
    }
}

} // namespace qv::test
