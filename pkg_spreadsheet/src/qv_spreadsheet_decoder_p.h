#pragma once

#include "qv_zip_archive_p.h"

#include <pkg_spreadsheet/qv_ordered_map.h>
#include <pkg_spreadsheet/qv_sheet.h>

#include <cstdint>
#include <memory>
#include <string>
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
    {
    }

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

// One decoded table: rows of values and, parallel to them, rows of cell styles. A style entry is
// a pointer to a CellStyle owned by the decoder (or the shared default), nullptr for no value.
struct SpreadsheetTable
{
    std::vector<std::vector<CellValue>> rows;
    std::vector<std::vector<const CellStyle *>> cellStyles;
    std::size_t maxRows = 0;
    std::size_t maxCols = 0;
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
    static std::unique_ptr<SpreadsheetDecoder> _newSpreadsheetDecoder(std::unique_ptr<ZipArchive> archive);

    OrderedMap<SpreadsheetTable> &tables() { return _tables; }

    // The sheet of a decoded table: texts by the kind of each value and a Style per cell. Moves
    // the texts out of the table and releases its rows as it goes.
    static Sheet toSheet(SpreadsheetTable &table);

    static bool _isEmptyRow(const std::vector<CellValue> &row);
    static bool _isNotEmptyRow(const std::vector<CellValue> &row) { return !_isEmptyRow(row); }
    static void _countFilledRow(SpreadsheetTable &table, const std::vector<CellValue> &row);
    static void _countFilledColumn(SpreadsheetTable &table, const std::vector<CellValue> &row,
                                   const CellValue &value);

protected:
    explicit SpreadsheetDecoder(std::unique_ptr<ZipArchive> archive);

    // Cuts and pads the table to maxRows by maxCols; refuses a grid beyond the cell bound.
    void _normalizeTable(SpreadsheetTable &table, const std::string &name);
    // Enters a new empty table under the name (a table of that name keeps its place).
    SpreadsheetTable &newTable(const std::string &name);
    // Counts cells or rows about to be written out against the workbook's bound; where() names
    // the place for the error and is only called beyond the bound.
    template<typename Where>
    void chargeCells(std::uint64_t count, const Where &where)
    {
        m_cellsWritten += count;
        if (count > limits::kMaxCells || m_cellsWritten > limits::kMaxCells)
            refuseCells(where());
    }
    [[noreturn]] static void refuseCells(const std::string &where);

    std::unique_ptr<ZipArchive> _archive;
    OrderedMap<SpreadsheetTable> _tables;

private:
    std::uint64_t m_cellsWritten = 0;
    std::uint64_t m_gridCells = 0;
};

// The text of a value as the sheet shows it.
std::string cellText(CellValue &&value);

} // namespace qv
