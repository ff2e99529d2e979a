/*
 * Holds what the workbook decoders share: choosing a decoder from the archive's entries, keeping
 * the tables, tracking their filled extent and enforcing the limits. The choice rests on content,
 * not on a file extension. A table collects cells first, its maxRows and maxCols grow only with
 * cells that carry a value, and toSheet() finally hands the cells over. The counters for written
 * cells, grid cells and text run across all tables of a workbook, so a limit applies to their sum
 * and not to a single sheet.
 */
#include "qv_ods_decoder_p.h"
#include "qv_spreadsheet_decoder_p.h"
#include "qv_text_p.h"
#include "qv_xlsx_decoder_p.h"

#include <pkg_spreadsheet/qv_spreadsheet_error.h>

#include <unordered_map>

namespace qv {

namespace {

const std::unordered_map<std::string, std::string> &spreadsheetExtensionMap()
{
    static const std::unordered_map<std::string, std::string> map = {
        { "ods", "application/vnd.oasis.opendocument.spreadsheet" },
        { "xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet" },
    };
    return map;
}

} // namespace

const CellStyle &CellStyle::defaultStyle()
{
    static const CellStyle style("FF000000", "FFFFFFFF");
    return style;
}

std::string CellStyle::toString() const
{
    return "CellStyle(foreground: " + m_foreground + ", background: " + m_background + ")";
}

SpreadsheetDecoder::SpreadsheetDecoder(std::unique_ptr<ZipArchive> archive)
    : _archive(std::move(archive))
{ }

SpreadsheetDecoder::~SpreadsheetDecoder() = default;

std::unique_ptr<SpreadsheetDecoder> SpreadsheetDecoder::decodeBytes(std::string bytes)
{
    return _newSpreadsheetDecoder(std::make_unique<ZipArchive>(std::move(bytes)));
}

std::unique_ptr<SpreadsheetDecoder> SpreadsheetDecoder::decodeFile(
    const std::filesystem::path &file)
{
    return _newSpreadsheetDecoder(ZipArchive::openFile(file));
}

std::unique_ptr<SpreadsheetDecoder> SpreadsheetDecoder::_newSpreadsheetDecoder(
    std::unique_ptr<ZipArchive> archive)
{
    // A mimetype entry settles the matter: an archive that has one is never tried as xlsx, even if
    // it also contains xl/workbook.xml.
    if (archive->contains("mimetype")) {
        const std::string mimetype = archive->read("mimetype").value_or(std::string());
        if (!text::isValidUtf8(mimetype)) {
            throw SpreadsheetError("The archive's 'mimetype' entry is not valid UTF-8 text");
        }
        // The comparison is exact, so a trailing line feed or an empty entry leads to the
        // unsupported error.
        if (mimetype == spreadsheetExtensionMap().at("ods")) {
            return std::make_unique<OdsDecoder>(std::move(archive));
        }
        throw UnsupportedOperationError("Spreadsheet format unsupported");
    }
    if (archive->contains("xl/workbook.xml")) {
        return std::make_unique<XlsxDecoder>(std::move(archive));
    }
    throw UnsupportedOperationError("Spreadsheet format unsupported");
}

bool SpreadsheetDecoder::_isEmptyRow(const std::vector<CellValue> &row)
{
    for (const CellValue &value : row) {
        // An empty string is still a value here; only the monostate alternative counts as empty. A
        // row without cells is empty too.
        if (!std::holds_alternative<std::monostate>(value)) {
            return false;
        }
    }
    return true;
}

void SpreadsheetDecoder::_countFilledRow(SpreadsheetTable &table, bool rowHasValue)
{
    // Blank rows count only once a later row has a value. With values in rows 1 and 4 of 6,
    // maxRows goes from 1 to 4 and stays there.
    if (rowHasValue && table.maxRows < table.cells->rowCount()) {
        table.maxRows = table.cells->rowCount();
    }
}

void SpreadsheetDecoder::_countFilledColumn(
    SpreadsheetTable &table, std::size_t rowLength, bool hasValue)
{
    // The same holds for columns: trailing blanks leave maxCols alone, while blanks before a value
    // are included in rowLength.
    if (hasValue && table.maxCols < rowLength) {
        table.maxCols = rowLength;
    }
}

// The cache is keyed by the style's address, so a CellStyle must stay alive and unchanged while
// its table is being filled. Another style at a reused address would get the old entry.
std::uint32_t SpreadsheetDecoder::paletteEntryOf(SpreadsheetTable &table, const CellStyle *style)
{
    if (!style) {
        return 0;
    }
    const auto found = table.paletteEntries.find(style);
    if (found != table.paletteEntries.end()) {
        return found->second;
    }
    // Default colours map to entry 0 by content, so a separate CellStyle object with the same
    // colours gives the same result as nullptr.
    const std::uint32_t entry =
        style->foreground() == "FF000000" && style->background() == "FFFFFFFF"
        ? 0
        : table.cells->paletteEntry(
            Style("left", style->foreground(), style->background(), false, false));
    table.paletteEntries.emplace(style, entry);
    return entry;
}

SpreadsheetTable &SpreadsheetDecoder::newTable(const std::string &name)
{
    _tables.set(name, SpreadsheetTable());
    // The name was set just above, so the lookup cannot return null.
    return *_tables.find(name);
}

void SpreadsheetDecoder::resetTables()
{
    _tables = OrderedMap<SpreadsheetTable>();
    // The counters must restart with the tables, or a second decoding would be charged on top of
    // the first.
    m_cellsWritten = 0;
    m_gridCells = 0;
    m_textBytes = 0;
}

void SpreadsheetDecoder::refuseCells(const std::string &where)
{
    throw SpreadsheetError("The workbook writes out more than " + std::to_string(limits::kMaxCells)
        + " cells (reached at " + where + "); it is refused as unsafe");
}

void SpreadsheetDecoder::refuseText(const std::string &where)
{
    throw SpreadsheetError("The workbook's cells hold more than "
        + std::to_string(limits::kMaxSheetTextBytes >> 20) + " MB of text (reached at " + where
        + "); it is refused as unsafe");
}

void SpreadsheetDecoder::_normalizeTable(SpreadsheetTable &table, const std::string &name)
{
    // A sheet shows maxRows by maxCols cells (and toRows() writes them all out), so that grid is
    // bounded too.
    const std::uint64_t grid = static_cast<std::uint64_t>(table.maxRows)
        * static_cast<std::uint64_t>(std::max<std::size_t>(table.maxCols, 1));
    // The row count is tested by itself, so a huge one is refused whatever the product comes to.
    // The last test adds the earlier sheets: were the bound 100, grids of 60 and 50 cells would
    // pass singly but fail together.
    if (table.maxRows > limits::kMaxCells || grid > limits::kMaxCells
        || m_gridCells + grid > limits::kMaxCells) {
        throw SpreadsheetError("Sheet '" + name + "' spans " + std::to_string(table.maxRows)
            + " rows by " + std::to_string(table.maxCols) + " columns, more than the "
            + std::to_string(limits::kMaxCells)
            + " cells a workbook may hold; it is refused as unsafe");
    }
    m_gridCells += grid;
}

std::string cellText(const CellValue &value)
{
    // The case numbers follow the order of alternatives in CellValue and must change with it. An
    // integer 3 gives "3", a double 3 gives "3.0".
    switch (value.index()) {
    case 0:
        return {};
    case 1:
        return std::get<std::string>(value);
    case 2:
        return std::to_string(std::get<std::int64_t>(value));
    case 3:
        return text::formatDouble(std::get<double>(value));
    default:
        return std::get<bool>(value) ? "true" : "false";
    }
}

Sheet SpreadsheetDecoder::toSheet(SpreadsheetTable &table)
{
    // The table's cells must not be used after this, so a table is converted once.
    return Sheet(std::move(table.cells), table.maxRows, table.maxCols);
}

} // namespace qv
