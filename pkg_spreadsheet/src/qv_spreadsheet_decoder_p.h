#pragma once

#include "qv_sheet_cells_p.h"
#include "qv_zip_archive_p.h"

#include <pkg_spreadsheet/qv_ordered_map.h>
#include <pkg_spreadsheet/qv_sheet.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace qv {

// A decoded cell value: no value, text, integer, floating-point number or boolean.
using CellValue = std::variant<std::monostate, std::string, std::int64_t, double, bool>;

// The colours of one decoded cell, eight hexadecimal digits each, alpha first.
class CellStyle
{
public:
    CellStyle(std::string foreground, std::string background)
        : m_foreground(std::move(foreground))
        , m_background(std::move(background))
    { }

    // "FF000000" on "FFFFFFFF"; one shared instance.
    static const CellStyle &defaultStyle();

    const std::string &foreground() const { return m_foreground; }

    const std::string &background() const { return m_background; }

    // "CellStyle(foreground: ..., background: ...)"
    std::string toString() const;

private:
    std::string m_foreground;
    std::string m_background;
};

// One decoded table: its cells as the sheet will hold them, and the extent of the cells that
// carry a value (maxRows rows by maxCols columns), which becomes the sheet's table.
struct SpreadsheetTable
{
    std::shared_ptr<SheetCells> cells = std::make_shared<SheetCells>();
    std::size_t maxRows = 0;
    std::size_t maxCols = 0;
    // Palette entries of the decoded cell styles met so far.
    std::unordered_map<const CellStyle *, std::uint32_t> paletteEntries;
};

// Base of the workbook decoders: opens the archive, picks the decoder by the archive's contents
// and holds the decoded tables by name, in the order of the workbook.
class SpreadsheetDecoder
{
public:
    virtual ~SpreadsheetDecoder();

    // The whole workbook file in, every table decoded out. Throws SpreadsheetError, and
    // UnsupportedOperationError "Spreadsheet format unsupported" for an unknown format.
    static std::unique_ptr<SpreadsheetDecoder> decodeBytes(std::string bytes);
    // The same for a workbook file, read as its parts are decoded.
    static std::unique_ptr<SpreadsheetDecoder> decodeFile(const std::filesystem::path &file);
    static std::unique_ptr<SpreadsheetDecoder> _newSpreadsheetDecoder(
        std::unique_ptr<ZipArchive> archive);

    OrderedMap<SpreadsheetTable> &tables() { return _tables; }

    // The sheet of a decoded table; the sheet takes over the table's cells.
    static Sheet toSheet(SpreadsheetTable &table);

    static bool _isEmptyRow(const std::vector<CellValue> &row);
    // After a row was ended: a row with a value extends the table to it.
    static void _countFilledRow(SpreadsheetTable &table, bool rowHasValue);
    // After a cell was added to a row of rowLength cells: a value extends the table to it.
    static void _countFilledColumn(SpreadsheetTable &table, std::size_t rowLength, bool hasValue);
    // The palette entry of a decoded cell style in the table's cells (nullptr: the default).
    static std::uint32_t paletteEntryOf(SpreadsheetTable &table, const CellStyle *style);

protected:
    explicit SpreadsheetDecoder(std::unique_ptr<ZipArchive> archive);

    // Refuses a table whose maxRows by maxCols grid is beyond the cell bound.
    void _normalizeTable(SpreadsheetTable &table, const std::string &name);
    // Enters a new empty table under the name (a table of that name keeps its place).
    SpreadsheetTable &newTable(const std::string &name);
    // Drops every table and the cells counted for them, to decode the workbook again.
    void resetTables();

    // Counts cells or rows about to be written out against the workbook's bound; where() names
    // the place for the error and is only called beyond the bound.
    template <typename Where> void chargeCells(std::uint64_t count, const Where &where)
    {
        m_cellsWritten += count;
        if (count > limits::kMaxCells || m_cellsWritten > limits::kMaxCells) {
            refuseCells(where());
        }
    }

    [[noreturn]] static void refuseCells(const std::string &where);

    // Counts text about to be written out (bytes, as the sheet shows them) against the bound of
    // the workbook's text; where() as for chargeCells().
    template <typename Where> void chargeText(std::uint64_t bytes, const Where &where)
    {
        m_textBytes += bytes;
        if (m_textBytes > limits::kMaxSheetTextBytes) {
            refuseText(where());
        }
    }

    [[noreturn]] static void refuseText(const std::string &where);

    std::uint64_t textCharged() const { return m_textBytes; }

    std::unique_ptr<ZipArchive> _archive;
    OrderedMap<SpreadsheetTable> _tables;

private:
    std::uint64_t m_cellsWritten = 0;
    std::uint64_t m_gridCells = 0;
    std::uint64_t m_textBytes = 0;
};

// The text of a value as the sheet shows it.
std::string cellText(const CellValue &value);

} // namespace qv
