#pragma once

#include <pkg_spreadsheet/qv_index.h>
#include <pkg_spreadsheet/qv_style.h>

#include <cstddef>
#include <iosfwd>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class SheetCells;

// A random-access iterator over the positions 0..n-1 of a view, handing out view[i].
template <typename View, typename Value> class PositionIterator
{
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = Value;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Value;

    PositionIterator() = default;

    PositionIterator(const View *view, std::size_t position)
        : m_view(view)
        , m_position(position)
    { }

    Value operator*() const { return (*m_view)[m_position]; }

    Value operator[](difference_type n) const
    {
        return (*m_view)[m_position + static_cast<std::size_t>(n)];
    }

    PositionIterator &operator++()
    {
        ++m_position;
        return *this;
    }

    PositionIterator operator++(int)
    {
        PositionIterator old = *this;
        ++m_position;
        return old;
    }

    PositionIterator &operator--()
    {
        --m_position;
        return *this;
    }

    PositionIterator operator--(int)
    {
        PositionIterator old = *this;
        --m_position;
        return old;
    }

    PositionIterator &operator+=(difference_type n)
    {
        m_position = static_cast<std::size_t>(static_cast<difference_type>(m_position) + n);
        return *this;
    }

    PositionIterator &operator-=(difference_type n) { return *this += -n; }

    friend PositionIterator operator+(PositionIterator it, difference_type n) { return it += n; }

    friend PositionIterator operator+(difference_type n, PositionIterator it) { return it += n; }

    friend PositionIterator operator-(PositionIterator it, difference_type n) { return it -= n; }

    friend difference_type operator-(const PositionIterator &a, const PositionIterator &b)
    {
        return static_cast<difference_type>(a.m_position)
            - static_cast<difference_type>(b.m_position);
    }

    friend bool operator==(const PositionIterator &a, const PositionIterator &b)
    {
        return a.m_position == b.m_position;
    }

    friend auto operator<=>(const PositionIterator &a, const PositionIterator &b)
    {
        return a.m_position <=> b.m_position;
    }

private:
    const View *m_view = nullptr;
    std::size_t m_position = 0;
};

// A grid of a sheet's cells, row by row; every row has the sheet's column count. Cells are views
// into the sheet's storage, which the sheet and its copies share and never change. Cell is what
// a cell reads as, Owned its value type (for copies).
template <typename Cell, typename Owned> class SheetGrid
{
public:
    class Row
    {
    public:
        using const_iterator = PositionIterator<Row, Cell>;

        Row(const SheetCells *cells, std::size_t row, std::size_t columns)
            : m_cells(cells)
            , m_row(row)
            , m_columns(columns)
        { }

        std::size_t size() const { return m_columns; }

        bool empty() const { return m_columns == 0; }

        Cell operator[](std::size_t column) const;

        Cell front() const { return (*this)[0]; }

        Cell back() const { return (*this)[m_columns - 1]; }

        const_iterator begin() const { return { this, 0 }; }

        const_iterator end() const { return { this, m_columns }; }

        std::vector<Owned> toVector() const { return std::vector<Owned>(begin(), end()); }

    private:
        const SheetCells *m_cells;
        std::size_t m_row;
        std::size_t m_columns;
    };

    using const_iterator = PositionIterator<SheetGrid, Row>;

    SheetGrid() = default;

    SheetGrid(std::shared_ptr<const SheetCells> cells, std::size_t rows, std::size_t columns)
        : m_cells(std::move(cells))
        , m_rows(rows)
        , m_columns(columns)
    { }

    std::size_t size() const { return m_rows; }

    bool empty() const { return m_rows == 0; }

    Row operator[](std::size_t row) const { return Row(m_cells.get(), row, m_columns); }

    Row front() const { return (*this)[0]; }

    Row back() const { return (*this)[m_rows - 1]; }

    const_iterator begin() const { return { this, 0 }; }

    const_iterator end() const { return { this, m_rows }; }

    // The storage the grid reads its cells from (nullptr for a grid made empty by default).
    const SheetCells *cells() const { return m_cells.get(); }

    // A copy as plain values.
    std::vector<std::vector<Owned>> toRows() const
    {
        std::vector<std::vector<Owned>> rows;
        rows.reserve(m_rows);
        for (const Row row : *this) {
            rows.push_back(row.toVector());
        }
        return rows;
    }

private:
    std::shared_ptr<const SheetCells> m_cells;
    std::size_t m_rows = 0;
    std::size_t m_columns = 0;
};

// The cell texts of a sheet and their styles.
using SheetData = SheetGrid<std::string_view, std::string>;
using SheetStyles = SheetGrid<const Style &, Style>;

template <> std::string_view SheetData::Row::operator[](std::size_t column) const;
template <> const Style &SheetStyles::Row::operator[](std::size_t column) const;

// A table of UTF-8 cell texts with a parallel grid of cell styles, normalised once by its
// constructor: rows evened out, line breaks and tabs inside cells replaced by the markers
// "&crlf;", "&hrt;", "&srt;" and "&tab;", cells trimmed, empty columns at the right and empty
// rows at the bottom dropped, rows and columns indexed by their first cell. The cells are stored
// flat, once, and shared by copies of the sheet.
class Sheet
{
public:
    using Row = std::vector<std::string>;
    using StyleRow = std::vector<Style>;
    using Indexer = KeyIndex (*)(const Sheet &);

    // A sheet without rows.
    Sheet();
    // Normalises the grids; a missing or short style grid is completed with the default style.
    explicit Sheet(const std::vector<Row> &data, const std::vector<StyleRow> &style = {});
    // Takes cells built by a reader, of which rows x columns are the table (beyond it every
    // cell is empty), and normalises them.
    Sheet(std::shared_ptr<SheetCells> cells, std::size_t rows, std::size_t columns);

    // The one shared sheet without rows.
    static const Sheet &zero();

    // The cell texts, row by row; row 0 is the header row.
    SheetData data;
    // The cell styles, parallel to data.
    SheetStyles style;
    // Row and column keys, made by the constructor and not updated afterwards.
    Index index;
    Indexer rowIndexer = &Sheet::_defaultRowIndexer;
    Indexer columnIndexer = &Sheet::_defaultColumnIndexer;

    // True when the sheet has no rows (a sheet of rows without cells is not empty).
    bool isEmpty() const { return data.empty(); }

    // The number of cells of the first row; 0 without rows.
    std::size_t getColumnCount() const { return data.empty() ? 0 : data.front().size(); }

    // Each row's cells joined by a tab, each row followed by a line feed.
    std::string toString() const;
    // The same text written to out in pieces, without holding it whole. Stops when out fails; an
    // exception from out passes through.
    void writeTo(std::ostream &out) const;

    static KeyIndex _defaultRowIndexer(const Sheet &sheet);
    static KeyIndex _defaultColumnIndexer(const Sheet &sheet);

private:
    void _doUpdate(std::shared_ptr<SheetCells> cells, std::size_t rows, std::size_t columns);
    template <typename Sink> void writeText(Sink &&sink) const;
};

} // namespace qv
