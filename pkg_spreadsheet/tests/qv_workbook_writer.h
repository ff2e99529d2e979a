/*
 * Builds workbook bytes in memory with libzip, without touching the disk. The package builders
 * wrap the caller's XML fragments in the surrounding markup and turn them into a list of named
 * entries, which makeZip writes as an archive in list order and returns as a string. The entry
 * list of an xlsx can also be had on its own, so that a caller can drop or change parts before
 * zipping. Fragments are pasted in as they are, so malformed XML reaches the archive unchanged.
 */
#pragma once

// Writes tiny workbooks for the reader's tests, fuzz target and benchmark: a zip archive of
// the given entries (deflated, or stored), and minimal xlsx and ods packages around given XML.

#include <cstdlib>
#include <stdexcept>
#include <string>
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

inline std::string makeZip(const std::vector<ZipEntry> &entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t *archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive)
        throw std::runtime_error("cannot create a zip archive in memory");
    // Closing the archive gives up its reference to the buffer. This extra one keeps the buffer
    // alive so the finished bytes can be read back, and zip_source_free below drops it.
    zip_source_keep(buffer);
    for (const ZipEntry &entry : entries) {
        // The last argument, 0, leaves the bytes owned by the entry, and libzip does not copy
        // them. They are read only in zip_close, so the entries must stay unchanged until then.
        zip_source_t *source =
            zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
        const zip_int64_t index =
            zip_file_add(archive, entry.path.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0)
            throw std::runtime_error("cannot add " + entry.path);
        // Level 1 is the fastest deflate setting.
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
            entry.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 1);
    }
    // Compression and writing happen here, so the buffer holds no archive before this call
    // succeeds.
    if (zip_close(archive) != 0)
        throw std::runtime_error("cannot write the zip archive");
    zip_source_open(buffer);
    // Seeking to the end and asking for the position yields the archive's size, which sizes the
    // string before the read from the start.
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
    // Pasted into an attribute of the workbook part, so a name with a quote, < or & must come
    // already escaped.
    std::string name;
    std::string sheetData;
    // When not empty, it replaces the entire worksheet part and sheetData is ignored.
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
        // The same number ties the three places together: the second sheet gets sheetId 2, the
        // relationship rId2 and the part xl/worksheets/sheet2.xml. Changing one alone would break
        // the link from the sheet's name to its XML.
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
    // The fragment holds the <si> elements only, as the <sst> root is added here. The id rIdS
    // cannot clash with the sheets' ids, which end in digits.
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
    // Both go in at the front, the workbook last, so the final order is workbook, relationships,
    // worksheets, then shared strings and styles.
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
    // The OpenDocument packaging rules want mimetype as the first entry and uncompressed, so its
    // order and its stored flag both matter.
    return makeZip({ { "mimetype", "application/vnd.oasis.opendocument.spreadsheet", true },
        { "content.xml", content } });
}

} // namespace qv::test
