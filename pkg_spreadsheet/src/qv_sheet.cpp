#include "qv_sheet_cells_p.h"

#include <pkg_spreadsheet/qv_sheet.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <vector>

namespace qv {

namespace {

// The text goes to the stream in pieces of this size: a write call per 64 KB.
constexpr std::size_t kPieceSize = 64 << 10;

// A buffer of capacity bytes and how much of it is filled.
struct Piece
{
    char *data = nullptr;
    std::size_t size = 0;
    std::size_t capacity = kPieceSize;
};

// Appends the text of the rows to piece; whenever it is full, flush() hands it on and
// leaves piece an empty buffer, or returns false to stop, and so does formatRows then. The last
// part stays in piece.
template <typename Flush>
bool formatRows(
    const SheetCells &cells, std::size_t rows, std::size_t columns, Piece &piece, Flush &&flush)
{
    // A cell longer than the room left (a cell may hold megabytes) is spread over pieces.
    auto put = [&](std::string_view text) {
        while (text.size() > piece.capacity - piece.size) {
            const std::size_t part = piece.capacity - piece.size;
            std::copy_n(text.data(), part, piece.data + piece.size);
            piece.size = piece.capacity;
            if (!flush()) {
                return false;
            }
            text.remove_prefix(part);
        }
        std::copy_n(text.data(), text.size(), piece.data + piece.size);
        piece.size += text.size();
        return true;
    };
    for (std::size_t i = 0; i < rows; ++i) {
        if (columns == 0 && !put("\n")) {
            return false;
        }
        // The row's cells taken from its stored ones, the rest empty.
        const SheetCells::RowTexts texts = cells.rowTexts(i);
        const std::size_t stored = std::min(columns, texts.size());
        // Each cell with the character after it: a tab, or the row's line feed.
        for (std::size_t j = 0; j < columns; ++j) {
            const std::string_view cell = j < stored ? texts[j] : std::string_view();
            const char after = j + 1 < columns ? '\t' : '\n';
            if (cell.size() < piece.capacity - piece.size) {
                copyBytes(piece.data + piece.size, cell.data(), cell.size());
                piece.data[piece.size + cell.size()] = after;
                piece.size += cell.size() + 1;
            } else if (!put(cell) || !put(std::string_view(&after, 1))) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

template <> std::string_view SheetData::Row::operator[](std::size_t column) const
{
    return m_cells->text(m_row, column);
}

template <> const Style &SheetStyles::Row::operator[](std::size_t column) const
{
    return m_cells->style(m_row, column);
}

Sheet::Sheet()
{
    _doUpdate(std::make_shared<SheetCells>(), 0, 0);
}

Sheet::Sheet(const std::vector<Row> &dataGrid, const std::vector<StyleRow> &styleGrid)
{
    auto cells = std::make_shared<SheetCells>();
    std::size_t columns = 0;
    for (std::size_t i = 0; i < dataGrid.size(); ++i) {
        const Row &row = dataGrid[i];
        columns = std::max(columns, row.size());
        for (const std::string &cell : row) {
            cells->addText(cell);
        }
        if (i < styleGrid.size()) {
            for (const Style &cellStyle : styleGrid[i]) {
                cells->addStyle(cells->paletteEntry(cellStyle));
            }
        }
        cells->endRow();
    }
    _doUpdate(std::move(cells), dataGrid.size(), columns);
}

Sheet::Sheet(std::shared_ptr<SheetCells> cells, std::size_t rows, std::size_t columns)
{
    _doUpdate(std::move(cells), rows, columns);
}

const Sheet &Sheet::zero()
{
    static const Sheet sheet;
    return sheet;
}

void Sheet::_doUpdate(std::shared_ptr<SheetCells> cells, std::size_t rows, std::size_t columns)
{
    // Texts arrive converted; here the table loses its empty columns at the right and its empty
    // rows at the bottom, unless that would leave nothing.
    if (rows > 0 && columns > 0) {
        std::size_t filledColumns = 0;
        std::size_t filledRows = 0;
        for (std::size_t i = 0; i < rows; ++i) {
            const std::size_t length = cells->filledLength(i, columns);
            if (length > 0) {
                filledColumns = std::max(filledColumns, length);
                filledRows = i + 1;
            }
        }
        if (filledColumns > 0 && filledColumns < columns) {
            columns = filledColumns;
        }
        if (filledRows > 0 && filledRows < rows) {
            rows = filledRows;
        }
    }
    std::shared_ptr<const SheetCells> shared = std::move(cells);
    data = SheetData(shared, rows, columns);
    style = SheetStyles(shared, rows, columns);

    index.clear();
    index.rowKeys = rowIndexer(*this);
    index.columnKeys = columnIndexer(*this);
    index.keyStorage = std::move(shared);
}

template <typename Sink> void Sheet::writeText(Sink &&sink) const
{
    for (const SheetData::Row row : data) {
        for (std::size_t j = 0; j < row.size(); ++j) {
            if (j > 0) {
                sink(std::string_view("\t"));
            }
            sink(row[j]);
        }
        sink(std::string_view("\n"));
    }
}

std::string Sheet::toString() const
{
    std::size_t size = 0;
    writeText([&size](std::string_view piece) { size += piece.size(); });
    std::string out;
    out.reserve(size);
    writeText([&out](std::string_view piece) { out += piece; });
    return out;
}

void Sheet::writeTo(std::ostream &out) const
{
    const auto buffer = std::make_unique_for_overwrite<char[]>(kPieceSize);
    Piece piece { buffer.get(), 0, kPieceSize };
    auto flush = [&] {
        out.write(piece.data, static_cast<std::streamsize>(piece.size));
        piece.size = 0;
        return static_cast<bool>(out);
    };
    const SheetCells *cells = data.cells();
    if (!cells || formatRows(*cells, data.size(), getColumnCount(), piece, flush)) {
        flush();
    }
}

KeyIndex Sheet::_defaultRowIndexer(const Sheet &sheet)
{
    KeyIndex keys;
    if (sheet.data.empty() || sheet.getColumnCount() == 0) {
        return keys;
    }
    keys.reserve(sheet.data.size());
    for (std::size_t i = 0; i < sheet.data.size(); ++i) {
        keys.set(sheet.data[i].front(), i);
    }
    return keys;
}

KeyIndex Sheet::_defaultColumnIndexer(const Sheet &sheet)
{
    KeyIndex keys;
    if (sheet.data.empty() || sheet.getColumnCount() == 0) {
        return keys;
    }
    const SheetData::Row first = sheet.data.front();
    for (std::size_t j = 0; j < first.size(); ++j) {
        keys.set(first[j], j);
    }
    return keys;
}

} // namespace qv
