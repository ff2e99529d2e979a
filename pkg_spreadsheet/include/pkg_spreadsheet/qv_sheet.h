#pragma once

#include <pkg_spreadsheet/qv_index.h>
#include <pkg_spreadsheet/qv_style.h>

#include <cstddef>
#include <string>
#include <vector>

namespace qv {

// A table of UTF-8 cell texts with a parallel grid of cell styles, normalised once by its
// constructor: rows evened out, line breaks and tabs inside cells replaced by the markers
// "&crlf;", "&hrt;", "&srt;" and "&tab;", cells trimmed, empty columns at the right and empty
// rows at the bottom dropped, rows and columns indexed by their first cell.
class Sheet
{
public:
    using Row = std::vector<std::string>;
    using StyleRow = std::vector<Style>;
    using Indexer = OrderedMap<std::size_t> (*)(const Sheet &);

    // A sheet without rows.
    Sheet();
    // Takes over both grids (pass them with std::move) and normalises them in place; a missing
    // or short style grid is completed with the default style. Never throws but for memory.
    explicit Sheet(std::vector<Row> data, std::vector<StyleRow> style = {});

    // The one shared sheet without rows.
    static const Sheet &zero();

    // The cell texts, row by row; row 0 is the header row.
    std::vector<Row> data;
    // The cell styles, parallel to data.
    std::vector<StyleRow> style;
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

    static OrderedMap<std::size_t> _defaultRowIndexer(const Sheet &sheet);
    static OrderedMap<std::size_t> _defaultColumnIndexer(const Sheet &sheet);

private:
    void _doUpdate();
};

} // namespace qv
