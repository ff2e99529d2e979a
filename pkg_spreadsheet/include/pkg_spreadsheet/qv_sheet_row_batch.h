#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv {

// A stretch of consecutive rows of a sheet, copied out of it while the sheet is read, so that a
// reader of the rows may work on them on another thread while the rest is decoded. Each row holds
// its cells as the sheet stores them (texts already converted as the sheet shows them), up to its
// last stored cell.
class SheetRowBatch
{
public:
    // An empty batch whose first row will be the sheet's row firstRow (counted from 0).
    explicit SheetRowBatch(std::size_t firstRow = 0)
        : m_firstRow(firstRow)
    { }

    std::size_t firstRow() const { return m_firstRow; }

    // The number of rows.
    std::size_t size() const { return m_rowEnds.size(); }

    bool empty() const { return m_rowEnds.empty(); }

    // The number of cells stored for the batch's row (counted from 0 within the batch).
    std::size_t cellCount(std::size_t row) const
    {
        return m_rowEnds[row] - (row == 0 ? 0 : m_rowEnds[row - 1]);
    }

    // The cell's text; empty beyond the row's stored cells.
    std::string_view text(std::size_t row, std::size_t column) const
    {
        if (column >= cellCount(row)) {
            return {};
        }
        const std::size_t cell = (row == 0 ? 0 : m_rowEnds[row - 1]) + column;
        const std::size_t start = cell == 0 ? 0 : m_cellEnds[cell - 1];
        return std::string_view(m_bytes).substr(start, m_cellEnds[cell] - start);
    }

    // Building, row by row: the cells of the open row, then endRow().
    void addCell(std::string_view text)
    {
        m_bytes += text;
        m_cellEnds.push_back(m_bytes.size());
    }

    void endRow() { m_rowEnds.push_back(m_cellEnds.size()); }

    // Empties the batch for rows from firstRow on, keeping the room it had.
    void clear(std::size_t firstRow)
    {
        m_firstRow = firstRow;
        m_bytes.clear();
        m_cellEnds.clear();
        m_rowEnds.clear();
    }

    void swap(SheetRowBatch &other) noexcept
    {
        std::swap(m_firstRow, other.m_firstRow);
        m_bytes.swap(other.m_bytes);
        m_cellEnds.swap(other.m_cellEnds);
        m_rowEnds.swap(other.m_rowEnds);
    }

    // Room for about this many rows, cells and bytes of text.
    void reserve(std::size_t rows, std::size_t cells, std::size_t bytes)
    {
        m_rowEnds.reserve(rows);
        m_cellEnds.reserve(cells);
        m_bytes.reserve(bytes);
    }

private:
    std::size_t m_firstRow;
    std::string m_bytes;
    std::vector<std::size_t> m_cellEnds; // each cell's end in m_bytes
    std::vector<std::size_t> m_rowEnds; // each row's end in m_cellEnds
};

// Hears the rows of the first sheet while a spreadsheet is read (Spreadsheet::readSync), batch by
// batch, in order, on the reading thread: each batch starts at the row after the previous one's
// last. The listener takes the rows by swapping the batch with one of its own, or copies what it
// needs; whatever it leaves in the batch is emptied and its room reused for the next rows, so
// that a reader of many batches need not allocate anew for each. A batch starting at row 0 after
// earlier batches starts the rows over: those were not the first sheet's after all (a later sheet
// of the same name took its place), and the first sheet's rows follow whole.
//
// The sheet evens out its rows and drops empty columns at its right and empty rows at its bottom
// only once it is read whole, so a batch's row may hold fewer cells than the sheet's width (the
// others are empty) or empty cells beyond it, and empty rows beyond the sheet's last row may be
// handed over too. The batches are the rows of Spreadsheet::getFirstSheet() with that taken into
// account.
using SheetRowListener = std::function<void(SheetRowBatch &)>;

} // namespace qv
