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

// A sink that hands the cells and row ends to the decoding's own two functions.
template <typename Cell, typename Row> class DirectSink final : public WorksheetSink
{
public:
    DirectSink(Cell &cell, Row &row)
        : m_cell(cell)
        , m_row(row)
    { }

    void cell(const CellFields &cell) override { m_cell(cell); }

    void rowEnd(bool hasNumber, std::string_view number) override { m_row(hasNumber, number); }

private:
    Cell &m_cell;
    Row &m_row;
};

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
    if (!bytes)
        return std::nullopt;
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
    if (compressed && *compressed >= limits::kSharedStringsThreadCompressedBytes)
        again = _archive->openAgain();
    if (again)
        m_sharedStringsLoad =
            std::make_unique<SharedStringsLoad>(*this, std::move(again), sharedStringsPath);
    else
        _parseSharedStrings(*_archive, sharedStringsPath, nullptr);
    try {
        _parseContent();
    } catch (...) {
        // A fault of the shared strings comes first, as when they are read first.
        if (m_sharedStringsLoad)
            m_sharedStringsLoad->finish();
        throw;
    }
    if (m_sharedStringsLoad)
        m_sharedStringsLoad->finish();
    for (auto &entry : _tables)
        entry.second.cells->dropEmptySharedRefs();
}

XlsxDecoder::~XlsxDecoder() = default;

void XlsxDecoder::_parseRelations()
{
    pugi::xml_document document;
    const std::string path = "xl/_rels/workbook.xml.rels";
    const auto bytes = xlsx::readPart(*_archive, path, document);
    if (!bytes)
        return;
    for (const pugi::xml_node &relationship : xml::descendants(document, "Relationship")) {
        const std::string_view type = relationship.attribute("Type").value();
        const pugi::xml_attribute target = relationship.attribute("Target");
        if (relationship.attribute("Type") && type == kStylesType) {
            _stylesTarget = xlsx::textOrNull(target);
        } else if (relationship.attribute("Type") && type == kWorksheetType) {
            const pugi::xml_attribute id = relationship.attribute("Id");
            if (!id || !target)
                throw SpreadsheetError(
                    "A worksheet relationship in '" + path + "' has no " + (id ? "Target" : "Id"));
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
    if (!bytes)
        throw SpreadsheetError("The workbook has no part 'xl/workbook.xml'");
    for (const pugi::xml_node &sheet : xml::descendants(document, "sheet")) {
        const pugi::xml_attribute nameAttribute = sheet.attribute("name");
        if (!nameAttribute)
            throw SpreadsheetError("A sheet in '" + path + "' has no name");
        const std::string name(text::trim(nameAttribute.value()));
        const pugi::xml_attribute id = xml::attributeNs(sheet, kRelationshipsNamespace, "id");
        const auto target = id ? _worksheetTargets.find(id.value()) : _worksheetTargets.end();
        if (target == _worksheetTargets.end())
            throw SpreadsheetError("The sheet '" + name + "' has no worksheet relationship"
                + (id ? " '" + std::string(id.value()) + "'" : std::string()));
        _parseTable(name, target->second);
    }
}

void XlsxDecoder::_parseTable(const std::string &name, const std::string &target)
{
    SpreadsheetTable &table = newTable(name);
    SheetCells &cells = *table.cells;
    cells.setSharedTexts(_sharedStrings);
    const std::string path =
        !target.empty() && target.front() == '/' ? target.substr(1) : "xl/" + target;
    auto stream = _archive->openAhead(path, limits::kMaxStreamedPartBytes);
    if (!stream)
        throw SpreadsheetError(
            "The worksheet part '" + path + "' of the sheet '" + name + "' is missing");
    const std::string where = "the sheet '" + name + "' ('" + path + "')";
    // Room for about twice the cells that a part of its size holds in the usual forms (some 30
    // bytes of XML a cell), so that the sheet's arrays seldom grow by copying.
    if (const auto size = _archive->declaredSize(path)) {
        const auto guess =
            static_cast<std::size_t>(std::min<std::uint64_t>(*size, xlsx::kMaxSizeGuess));
        cells.reserve(guess / 16, guess / 4, guess / 64, guess / 512);
    }
    bool rowHasValue = false;
    std::string scratch;
    std::optional<std::int64_t> dateEpochUtc;
    std::optional<std::int64_t> timeEpochUtc;
    // The palette entry of each cell format, found once per table.
    std::vector<std::int64_t> paletteOfFormat(_cellStyleDefinitions.size(), -1);
    // Shared strings known to be read (all of them unless they are still loading).
    std::uint64_t sharedStringsRead = m_sharedStringsLoad ? 0 : _sharedStrings->size();

    auto finishCell = [&](const CellFields &cell) {
        auto cellWhere = [&]() {
            return "the cell '" + std::string(cell.reference.value_or(std::string_view())) + "' of "
                + where;
        };
        if (!cell.reference)
            throw SpreadsheetError("A cell without a reference (r) in " + where);
        std::int64_t column = xlsx::usualCellColumn(*cell.reference);
        if (column == 0) {
            try {
                column = cellCoordsFromCellId(*cell.reference).first;
            } catch (const SpreadsheetError &error) {
                throw SpreadsheetError(std::string(error.what()) + " in " + where);
            }
        }
        const std::size_t length = cells.openRowCells();
        if (static_cast<std::int64_t>(length) < column - 1) {
            const std::uint64_t gap = static_cast<std::uint64_t>(column - 1) - length;
            chargeCells(gap, cellWhere);
            cells.addEmpty(static_cast<std::size_t>(gap));
            cells.addStyle(0, static_cast<std::size_t>(gap));
        }
        if (!cell.hasChildren)
            return;
        if ((cell.value && text::longerThan(*cell.value, limits::kMaxCellTextCharacters))
            || (cell.inlineText
                && text::longerThan(*cell.inlineText, limits::kMaxCellTextCharacters)))
            refuseLongCellText(*cell.reference, where);

        auto requireValue = [&]() -> std::string_view {
            if (!cell.value)
                throw SpreadsheetError("The cell '" + std::string(*cell.reference) + "' of " + where
                    + " has no value (v)");
            return *cell.value;
        };
        std::int64_t styleIndex = -1;
        if (cell.style) {
            styleIndex = xlsx::integerOrFail(
                *cell.style, [&] { return "The style index of " + cellWhere(); });
        }
        // One-letter types compared without a call.
        const char kind = cell.type && cell.type->size() == 1 ? cell.type->front() : '\0';
        if (kind == 's') {
            const std::string_view raw = requireValue();
            const std::optional<std::int64_t> index = text::parseInteger(raw);
            if (index && *index >= 0 && static_cast<std::uint64_t>(*index) >= sharedStringsRead
                && m_sharedStringsLoad)
                sharedStringsRead =
                    m_sharedStringsLoad->waitBeyond(static_cast<std::uint64_t>(*index));
            if (!index || *index < 0 || static_cast<std::uint64_t>(*index) >= sharedStringsRead)
                throw SpreadsheetError("The shared string index '" + std::string(raw) + "' of "
                    + cellWhere() + " is out of range (" + std::to_string(sharedStringsRead)
                    + " shared strings)");
            cells.addShared(static_cast<std::uint32_t>(*index));
        } else if (kind == 'b') {
            cells.addPlainText(requireValue() == "1" ? "true" : "false");
        } else if (kind == 'e' || (cell.type && *cell.type == "str")) {
            cells.addText(requireValue());
        } else if (cell.type && *cell.type == "inlineStr") {
            if (!cell.inlineText)
                throw SpreadsheetError("The inline string cell '" + std::string(*cell.reference)
                    + "' of " + where + " has no text (t)");
            cells.addText(*cell.inlineText);
        } else {
            const std::string_view raw = requireValue();
            NumberDisplay display = NumberDisplay::Number;
            if (cell.style) {
                if (styleIndex < 0 || static_cast<std::uint64_t>(styleIndex) >= _numFormats.size())
                    throw SpreadsheetError("The style index '" + std::string(*cell.style) + "' of "
                        + cellWhere() + " has no cell format (" + std::to_string(_numFormats.size())
                        + " cell formats)");
                display = numberDisplay(styleIndex);
            }
            switch (display) {
            case NumberDisplay::Number: {
                const auto shown = numberCellText(raw, scratch);
                if (!shown)
                    throw SpreadsheetError("The value '" + std::string(raw) + "' of " + cellWhere()
                        + " is not a number");
                cells.addPlainText(*shown);
                break;
            }
            case NumberDisplay::WholeOrFraction: {
                const auto number = text::parseDouble(raw);
                if (!number)
                    throw SpreadsheetError("The value '" + std::string(raw) + "' of " + cellWhere()
                        + " is not a number");
                std::string form = text::formatDouble(*number);
                if (form.size() >= 2 && form.compare(form.size() - 2, 2, ".0") == 0)
                    form.resize(form.rfind('.'));
                cells.addPlainText(form);
                break;
            }
            case NumberDisplay::Text:
                cells.addText(raw);
                break;
            case NumberDisplay::Date:
                cells.addPlainText(xlsx::dateText(raw, cellWhere, dateEpochUtc));
                break;
            case NumberDisplay::Time:
                cells.addPlainText(xlsx::timeText(raw, cellWhere, timeEpochUtc));
                break;
            }
        }
        chargeCells(1, cellWhere);
        rowHasValue = true;

        // The cell's style entry; a cell format without a cell style adds none.
        if (styleIndex < 0) {
            cells.addStyle(0);
        } else if (static_cast<std::uint64_t>(styleIndex) < _cellStyleDefinitions.size()) {
            std::int64_t &entry = paletteOfFormat[static_cast<std::size_t>(styleIndex)];
            if (entry < 0)
                entry = paletteEntryOf(
                    table, _cellStyleDefinitions[static_cast<std::size_t>(styleIndex)].get());
            cells.addStyle(static_cast<std::uint32_t>(entry));
        }

        _countFilledColumn(table, cells.openRowCells(), true);
    };

    auto finishRow = [&](bool rowHasNumber, std::string_view rowNumberText) {
        if (!rowHasNumber)
            throw SpreadsheetError("A row without a number (r) in " + where);
        const std::int64_t number = xlsx::integerOrFail(
            rowNumberText, [&] { return "The row number of a row in " + where; });
        if (rowHasValue && number - 1 > 0
            && cells.rowCount() < static_cast<std::uint64_t>(number - 1)) {
            const std::uint64_t gap = static_cast<std::uint64_t>(number - 1) - cells.rowCount();
            chargeCells(gap, [&] { return "row " + std::string(rowNumberText) + " of " + where; });
            cells.insertEmptyRows(static_cast<std::size_t>(gap));
        }
        chargeCells(1, [&] { return "row " + std::string(rowNumberText) + " of " + where; });
        if (rowHasValue)
            cells.endRow();
        else
            cells.endRowEmpty();
        _countFilledRow(table, rowHasValue);
        rowHasValue = false;
    };

    DirectSink sink(finishCell, finishRow);
    scanWorksheet(*stream, path, name, sink);
    _normalizeTable(table, name);
}

} // namespace qv
