/*
 * Builds a minimal one-sheet xlsx workbook from rows of text. The worksheet XML and its table of
 * distinct strings are assembled in memory first, and only then is the zip archive opened and its
 * six parts added. Cells refer to strings by position, so the sheet and the string table must come
 * from the same pass over the rows. Failures surface as exceptions, and the archive handle is
 * released on those paths too.
 */
#include "briefing_workbook_writer.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <unordered_map>
#include <zip.h>

namespace qv::test {

namespace {

// Works in a single pass, so the ampersands it emits are not escaped again: "a<b&c" becomes
// "a&lt;b&amp;c". Numeric cells skip it because they hold digits only.
std::string escapeXml(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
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

// Column letters count without a zero digit, hence the n - 1 in both steps. Index 25 gives "Z";
// index 27 starts with n = 28, yields 'B', leaves n = 1, yields 'A' in front, and so returns "AB".
std::string columnLetters(std::size_t index)
{
    std::string letters;
    std::size_t n = index + 1;
    while (n > 0) {
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
        n = (n - 1) / 26;
    }
    return letters;
}

bool isPlainInteger(const std::string &text)
{
    // A number cell would drop leading zeros, so "007" stays text while "0" passes. Up to 15
    // digits, a double holds every integer exactly.
    if (text.empty() || text.size() > 15 || (text.size() > 1 && text[0] == '0')) {
        return false;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// The archive must stay open until zip_close, which is when the content is read.
void addEntry(zip_t *archive, const char *name, const std::string &content)
{
    // libzip copies the buffer lazily at close time, so the source owns a copy.
    void *copy = std::malloc(content.size());
    // malloc may return null for a size of zero, so null means failure only when there is content.
    if (copy == nullptr && !content.empty()) {
        throw std::bad_alloc();
    }
    if (!content.empty()) {
        std::memcpy(copy, content.data(), content.size());
    }
    // The final 1 hands the malloc'ed copy to libzip, which frees it along with the source.
    zip_source_t *source = zip_source_buffer(archive, copy, content.size(), 1);
    if (source == nullptr || zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8) < 0) {
        // The archive takes over the source only when the add succeeds; after a failed add it
        // still belongs to this function.
        zip_source_free(source);
        throw std::runtime_error(std::string("Cannot add ") + name + ": " + zip_strerror(archive));
    }
}

} // namespace

void writeBriefingWorkbook(const std::string &path,
    const std::vector<std::vector<std::string>> &rows, const std::set<std::size_t> &numberColumns)
{
    std::vector<std::string> strings;
    std::unordered_map<std::string, std::size_t> stringIndex;
    std::size_t stringUses = 0;

    std::string sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
                        "main\"><sheetData>";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::string rowNumber = std::to_string(r + 1);
        sheet += "<row r=\"" + rowNumber + "\">";
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const std::string &text = rows[r][c];
            // An empty text writes no cell at all. Later cells keep their place because each
            // carries its own reference, such as "C2".
            if (text.empty()) {
                continue;
            }
            const std::string ref = columnLetters(c) + rowNumber;
            // Both conditions must hold, so a heading such as "Nr" in a number column is still
            // written as a string.
            if (numberColumns.count(c) && isPlainInteger(text)) {
                sheet += "<c r=\"" + ref + "\"><v>" + text + "</v></c>";
                continue;
            }
            // For a new text the index is the position it is about to take in strings; for a
            // repeated one, emplace keeps the earlier index. "Jong" in two cells gives one table
            // entry and two uses.
            auto [it, added] = stringIndex.emplace(text, strings.size());
            if (added) {
                strings.push_back(text);
            }
            ++stringUses;
            sheet += "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string(it->second) + "</v></c>";
        }
        sheet += "</row>";
    }
    sheet += "</sheetData></worksheet>";

    std::string shared = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                         "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\""
                         " count=\""
        + std::to_string(stringUses) + "\" uniqueCount=\"" + std::to_string(strings.size()) + "\">";
    // The order must stay that of strings, since cells refer to entries by position.
    for (const std::string &text : strings) {
        shared += "<si><t xml:space=\"preserve\">" + escapeXml(text) + "</t></si>";
    }
    shared += "</sst>";

    // The part names here, and the targets in the relationships below, must match the entry names
    // passed to addEntry.
    const std::string contentTypes =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
        "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
        "</Types>";
    const std::string packageRels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    const std::string workbook =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<sheets><sheet name=\"Blad1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    // rId1 is the id by which the sheet element in the workbook part finds its worksheet.
    const std::string workbookRels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>";

    int error = 0;
    // ZIP_TRUNCATE drops whatever an existing file at this path contained.
    zip_t *archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        throw std::runtime_error("Cannot create workbook " + path);
    }
    try {
        addEntry(archive, "[Content_Types].xml", contentTypes);
        addEntry(archive, "_rels/.rels", packageRels);
        addEntry(archive, "xl/workbook.xml", workbook);
        addEntry(archive, "xl/_rels/workbook.xml.rels", workbookRels);
        addEntry(archive, "xl/worksheets/sheet1.xml", sheet);
        addEntry(archive, "xl/sharedStrings.xml", shared);
    } catch (...) {
        // Discarding closes the handle without writing the partly filled archive to disk.
        zip_discard(archive);
        throw;
    }
    if (zip_close(archive) < 0) {
        // A failed close leaves the archive open, and the message belongs to it, so the text is
        // copied before the discard.
        const std::string reason = zip_strerror(archive);
        zip_discard(archive);
        throw std::runtime_error("Cannot write workbook " + path + ": " + reason);
    }
}

} // namespace qv::test
