/*
 * Decodes a workbook part by part: relationships, styles, shared strings, then each sheet into its
 * own table. The relationships come first because they give the paths of the other parts. A large
 * shared-strings part is read on a second thread while the worksheets decode, a smaller one before
 * them. Either way the strings are complete before the texts still pending are charged and the
 * tables finished. The tables share one pool of strings, to which their cells refer by index.
 */
#include "qv_text_p.h"
#include "qv_xlsx_cell_rules_p.h"
#include "qv_xlsx_decoder_p.h"
#include "qv_xlsx_worksheet_scan_p.h"
#include "qv_xml_document_p.h"

#include <pkg_spreadsheet/qv_spreadsheet_error.h>

#include <exception>
#include <memory>

namespace qv {

namespace {

const char *const kRelationshipsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char *const kStylesType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
const char *const kWorksheetType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
const char *const kSharedStringsType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings";

} // namespace

namespace xlsx {

std::string textOrNull(const pugi::xml_attribute &attribute)
{
    return attribute ? std::string(attribute.value()) : std::string("null");
}

std::optional<std::string> readPart(
    ZipArchive &archive, const std::string &path, pugi::xml_document &document)
{
    std::optional<std::string> bytes = archive.read(path);
    if (!bytes) {
        return std::nullopt;
    }
    xml::load(document, *bytes, path);
    return bytes; // the document refers into these bytes
}

} // namespace xlsx

XlsxDecoder::XlsxDecoder(std::unique_ptr<ZipArchive> archive)
    : SpreadsheetDecoder(std::move(archive))
{
    _parseRelations();
    _parseStyles();
    const std::string sharedStringsPath = "xl/" + _sharedStringsTarget.value_or("null");
    const auto compressed = _archive->compressedSize(sharedStringsPath);
    std::unique_ptr<ZipArchive> again;
    if (compressed && *compressed >= limits::kSharedStringsThreadCompressedBytes) {
        // The thread needs its own handle, as the worksheets are read through _archive at the same
        // time. Without a second handle the strings are read here first.
        again = _archive->openAgain();
    }
    if (again) {
        m_sharedStringsLoad =
            std::make_unique<SharedStringsLoad>(*this, std::move(again), sharedStringsPath);
    } else {
        _parseSharedStrings(*_archive, sharedStringsPath, nullptr);
    }
    try {
        _parseContent();
    } catch (...) {
        // A fault of the shared strings comes first, as when they are read first.
        if (m_sharedStringsLoad) {
            // Throws the strings' own fault if there is one, so the worksheet's error goes on only
            // when the strings were read well.
            m_sharedStringsLoad->finish();
        }
        throw;
    }
    if (m_sharedStringsLoad) {
        // The thread must have ended before the pool is read below, since it may still grow until
        // then.
        m_sharedStringsLoad->finish();
    }
    chargePendingSharedText("the shared strings the sheets show");
    for (auto &entry : _tables) {
        entry.second.cells->dropEmptySharedRefs();
    }
}

XlsxDecoder::~XlsxDecoder() = default;

void XlsxDecoder::chargePendingSharedText(const std::string &where)
{
    // An index stands here once for each cell that showed it, so a repeated string is charged each
    // time. Clearing the list afterwards keeps a text from being charged twice.
    for (const std::uint32_t index : m_pendingSharedTexts) {
        chargeText((*_sharedStrings)[index].size(), [&] { return where; });
    }
    m_pendingSharedTexts.clear();
}

void XlsxDecoder::_parseRelations()
{
    pugi::xml_document document;
    const std::string path = "xl/_rels/workbook.xml.rels";
    // Held in a variable to the end of the method, because the document's nodes point into these
    // bytes.
    const auto bytes = xlsx::readPart(*_archive, path, document);
    // No targets are known then, so the first sheet of the workbook fails in _parseContent for
    // want of a relationship.
    if (!bytes) {
        return;
    }
    for (const pugi::xml_node &relationship : xml::descendants(document, "Relationship")) {
        const std::string_view type = relationship.attribute("Type").value();
        const pugi::xml_attribute target = relationship.attribute("Target");
        if (relationship.attribute("Type") && type == kStylesType) {
            _stylesTarget = xlsx::textOrNull(target);
        } else if (relationship.attribute("Type") && type == kWorksheetType) {
            const pugi::xml_attribute id = relationship.attribute("Id");
            if (!id || !target) {
                throw SpreadsheetError(
                    "A worksheet relationship in '" + path + "' has no " + (id ? "Target" : "Id"));
            }
            // If an Id occurs twice, the later target replaces the earlier.
            _worksheetTargets[id.value()] = target.value();
        } else if (relationship.attribute("Type") && type == kSharedStringsType) {
            _sharedStringsTarget = xlsx::textOrNull(target);
        }
    }
}

void XlsxDecoder::_parseContent()
{
    pugi::xml_document document;
    const std::string path = "xl/workbook.xml";
    const auto bytes = xlsx::readPart(*_archive, path, document);
    if (!bytes) {
        throw SpreadsheetError("The workbook has no part 'xl/workbook.xml'");
    }
    for (const pugi::xml_node &sheet : xml::descendants(document, "sheet")) {
        const pugi::xml_attribute nameAttribute = sheet.attribute("name");
        if (!nameAttribute) {
            throw SpreadsheetError("A sheet in '" + path + "' has no name");
        }
        const std::string name(text::trim(nameAttribute.value()));
        // Looked up by namespace rather than by prefix, as a workbook may bind another prefix than
        // the usual "r".
        const pugi::xml_attribute id = xml::attributeNs(sheet, kRelationshipsNamespace, "id");
        // A sheet without an id and one with an unknown id both end at end(), so one check covers
        // both; the message names the id only if there is one.
        const auto target = id ? _worksheetTargets.find(id.value()) : _worksheetTargets.end();
        if (target == _worksheetTargets.end()) {
            throw SpreadsheetError("The sheet '" + name + "' has no worksheet relationship"
                + (id ? " '" + std::string(id.value()) + "'" : std::string()));
        }
        _parseTable(name, target->second);
    }
}

void XlsxDecoder::_parseTable(const std::string &name, const std::string &target)
{
    SpreadsheetTable &table = newTable(name);
    SheetCells &cells = *table.cells;
    cells.setSharedTexts(_sharedStrings);
    // A target with a leading slash counts from the archive's root, others from "xl/":
    // "/xl/worksheets/sheet1.xml" and "worksheets/sheet1.xml" give the same path.
    const std::string path =
        !target.empty() && target.front() == '/' ? target.substr(1) : "xl/" + target;
    auto stream = _archive->openAhead(path, limits::kMaxStreamedPartBytes);
    if (!stream) {
        throw SpreadsheetError(
            "The worksheet part '" + path + "' of the sheet '" + name + "' is missing");
    }
    // The reader keeps a reference to this string, so it must outlive the reader.
    const std::string where = "the sheet '" + name + "' ('" + path + "')";
    // Room for about twice the cells that a part of its size holds in the usual forms (some 30
    // bytes of XML a cell), so that the sheet's arrays seldom grow by copying.
    if (const auto size = _archive->declaredSize(path)) {
        // A part of 3,000,000 bytes holds about 100,000 cells at 30 bytes each, and guess / 16
        // makes room for 187,500.
        const auto guess =
            static_cast<std::size_t>(std::min<std::uint64_t>(*size, xlsx::kMaxSizeGuess));
        cells.reserve(guess / 16, guess / 4, guess / 64, guess / 512);
    }
    // Each table gets a new reader, since the palette entries it remembers belong to one table.
    TableReader reader(*this, table, where);
    scanWorksheet(*stream, path, name, reader);
    // Runs after the scan, when the rows and their counts are complete.
    _normalizeTable(table, name);
}

} // namespace qv
