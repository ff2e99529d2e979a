#include "qv_spreadsheet_decoder_p.h"

#include "qv_ods_decoder_p.h"
#include "qv_text_p.h"
#include "qv_xlsx_decoder_p.h"

#include <pkg_spreadsheet/qv_spreadsheet_error.h>

#include <unordered_map>

namespace qv {

namespace {

const std::unordered_map<std::string, std::string> &spreadsheetExtensionMap()
{
    static const std::unordered_map<std::string, std::string> map = {
        {"ods", "application/vnd.oasis.opendocument.spreadsheet"},
        {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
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
{
}

SpreadsheetDecoder::~SpreadsheetDecoder() = default;

std::unique_ptr<SpreadsheetDecoder> SpreadsheetDecoder::decodeBytes(std::string bytes)
{
    return _newSpreadsheetDecoder(std::make_unique<ZipArchive>(std::move(bytes)));
}

std::unique_ptr<SpreadsheetDecoder>
SpreadsheetDecoder::_newSpreadsheetDecoder(std::unique_ptr<ZipArchive> archive)
{
    if (archive->contains("mimetype")) {
        const std::string mimetype = archive->read("mimetype").value_or(std::string());
        if (!text::isValidUtf8(mimetype))
            throw SpreadsheetError("The archive's 'mimetype' entry is not valid UTF-8 text");
        if (mimetype == spreadsheetExtensionMap().at("ods"))
            return std::make_unique<OdsDecoder>(std::move(archive));
        throw UnsupportedOperationError("Spreadsheet format unsupported");
    }
    if (archive->contains("xl/workbook.xml"))
        return std::make_unique<XlsxDecoder>(std::move(archive));
    throw UnsupportedOperationError("Spreadsheet format unsupported");
}

bool SpreadsheetDecoder::_isEmptyRow(const std::vector<CellValue> &row)
{
    for (const CellValue &value : row) {
        if (!std::holds_alternative<std::monostate>(value))
            return false;
    }
    return true;
}

void SpreadsheetDecoder::_countFilledRow(SpreadsheetTable &table, const std::vector<CellValue> &row)
{
    if (_isNotEmptyRow(row) && table.maxRows < table.rows.size())
        table.maxRows = table.rows.size();
}

void SpreadsheetDecoder::_countFilledColumn(SpreadsheetTable &table, const std::vector<CellValue> &row,
                                            const CellValue &value)
{
    if (!std::holds_alternative<std::monostate>(value) && table.maxCols < row.size())
        table.maxCols = row.size();
}

SpreadsheetTable &SpreadsheetDecoder::newTable(const std::string &name)
{
    _tables.set(name, SpreadsheetTable());
    return *_tables.find(name);
}

void SpreadsheetDecoder::refuseCells(const std::string &where)
{
    throw SpreadsheetError("The workbook writes out more than " + std::to_string(limits::kMaxCells)
                           + " cells (reached at " + where + "); it is refused as unsafe");
}

void SpreadsheetDecoder::_normalizeTable(SpreadsheetTable &table, const std::string &name)
{
    // The sheets are built at maxRows by maxCols, so the grid itself is bounded too.
    const std::uint64_t grid = static_cast<std::uint64_t>(table.maxRows)
        * static_cast<std::uint64_t>(std::max<std::size_t>(table.maxCols, 1));
    if (table.maxRows > limits::kMaxCells || grid > limits::kMaxCells
        || m_gridCells + grid > limits::kMaxCells)
        throw SpreadsheetError("Sheet '" + name + "' spans " + std::to_string(table.maxRows)
                               + " rows by " + std::to_string(table.maxCols)
                               + " columns, more than the " + std::to_string(limits::kMaxCells)
                               + " cells a workbook may hold; it is refused as unsafe");
    m_gridCells += grid;

    if (table.rows.size() > table.maxRows)
        table.rows.resize(table.maxRows);
    for (auto &row : table.rows)
        row.resize(table.maxCols);
    if (table.cellStyles.size() > table.maxRows)
        table.cellStyles.resize(table.maxRows);
    for (auto &row : table.cellStyles)
        row.resize(table.maxCols, nullptr);
}

std::string cellText(CellValue &&value)
{
    switch (value.index()) {
    case 0:
        return {};
    case 1:
        return std::move(std::get<std::string>(value));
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
    std::vector<Sheet::Row> data(table.maxRows);
    std::vector<Sheet::StyleRow> style(table.maxRows);
    // One Style per distinct cell style: the decoders share one CellStyle per cell format.
    std::unordered_map<const CellStyle *, Style> styles;
    // Neighbouring cells mostly share their style: the last one found is kept at hand.
    const CellStyle *lastCellStyle = nullptr;
    const Style *lastStyle = &Style::defaultStyle();
    auto styleOf = [&](const CellStyle *cellStyle) -> const Style & {
        if (!cellStyle)
            return Style::defaultStyle();
        if (cellStyle == lastCellStyle)
            return *lastStyle;
        auto it = styles.find(cellStyle);
        if (it == styles.end()) {
            Style made = cellStyle->foreground() == "FF000000" && cellStyle->background() == "FFFFFFFF"
                ? Style::defaultStyle()
                : Style("left", cellStyle->foreground(), cellStyle->background(), false, false);
            it = styles.emplace(cellStyle, std::move(made)).first;
        }
        lastCellStyle = cellStyle;
        lastStyle = &it->second;
        return it->second;
    };
    for (std::size_t i = 0; i < table.maxRows; ++i) {
        Sheet::Row &textRow = data[i];
        Sheet::StyleRow &styleRow = style[i];
        textRow.reserve(table.maxCols);
        styleRow.reserve(table.maxCols);
        std::vector<CellValue> *values = i < table.rows.size() ? &table.rows[i] : nullptr;
        std::vector<const CellStyle *> *cellStyles = i < table.cellStyles.size() ? &table.cellStyles[i] : nullptr;
        for (std::size_t j = 0; j < table.maxCols; ++j) {
            styleRow.push_back(styleOf(cellStyles && j < cellStyles->size() ? (*cellStyles)[j] : nullptr));
            textRow.push_back(values && j < values->size() ? cellText(std::move((*values)[j])) : std::string());
        }
        if (values)
            std::vector<CellValue>().swap(*values);
        if (cellStyles)
            std::vector<const CellStyle *>().swap(*cellStyles);
    }
    return Sheet(std::move(data), std::move(style));
}

} // namespace qv
