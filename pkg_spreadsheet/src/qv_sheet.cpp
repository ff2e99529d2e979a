#include "qv_sheet_cells_p.h"

#include <pkg_spreadsheet/qv_sheet.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <ostream>
#include <system_error>
#include <thread>
#include <vector>

namespace qv {

namespace {

// The text goes to the stream in pieces of this size: large enough that a write per piece costs
// little, small enough that the pieces of the parallel writer (two per worker) are few pages to
// touch. Fresh memory is dear on the machines this runs on, far dearer than memory used again.
constexpr std::size_t kPieceSize = 256 << 10;
// The piece of the calling thread when it writes alone: a quarter as many fresh pages to touch,
// for a write call per 64 KB.
constexpr std::size_t kSinglePieceSize = 64 << 10;
// The parallel writer hands out rows in blocks of this many cells: at the usual 10 to 20 bytes a
// cell, half a piece of text or so. A block then mostly fits in the piece it is made in, and the
// writer, which wakes once for each, is not kept busy by a great many small ones.
constexpr std::size_t kBlockCells = 1 << 13;
// A sheet of fewer cells (about 15 MB of text, a few milliseconds on one thread) is written on
// the calling thread: below it, starting the threads and touching their pieces costs about as
// much as they save.
constexpr std::size_t kParallelCells = 1 << 20;
constexpr unsigned kMaxWorkers = 4;

// A buffer of capacity bytes and how much of it is filled.
struct Piece
{
    char *data = nullptr;
    std::size_t size = 0;
    std::size_t capacity = kPieceSize;
};

// Appends the text of rows [first, last) to piece; whenever it is full, flush() hands it on and
// leaves piece an empty buffer, or returns false to stop, and so does formatRows then. The last
// part stays in piece.
template <typename Flush>
bool formatRows(
    const SheetData &data, std::size_t first, std::size_t last, Piece &piece, Flush &&flush)
{
    // A cell longer than the room left (a cell may hold megabytes) is spread over pieces.
    auto put = [&](std::string_view text) {
        while (text.size() > piece.capacity - piece.size) {
            const std::size_t part = piece.capacity - piece.size;
            std::copy_n(text.data(), part, piece.data + piece.size);
            piece.size = piece.capacity;
            if (!flush())
                return false;
            text.remove_prefix(part);
        }
        std::copy_n(text.data(), text.size(), piece.data + piece.size);
        piece.size += text.size();
        return true;
    };
    for (std::size_t i = first; i < last; ++i) {
        const SheetData::Row row = data[i];
        const std::size_t columns = row.size();
        if (columns == 0 && !put("\n"))
            return false;
        // Each cell with the character after it: a tab, or the row's line feed.
        for (std::size_t j = 0; j < columns; ++j) {
            const std::string_view cell = row[j];
            const char after = j + 1 < columns ? '\t' : '\n';
            if (cell.size() < piece.capacity - piece.size) {
                std::copy_n(cell.data(), cell.size(), piece.data + piece.size);
                piece.data[piece.size + cell.size()] = after;
                piece.size += cell.size() + 1;
            } else if (!put(cell) || !put(std::string_view(&after, 1))) {
                return false;
            }
        }
    }
    return true;
}

// Writes a large sheet's text with worker threads formatting blocks of rows while the calling
// thread writes what they made, strictly in order. Block k is made in slot k % kSlots, a ring of
// pieces: a worker takes the next block and waits until the writer has emptied its slot of block
// k - kSlots. A block whose text does not fit in one piece is handed over piece by piece, its
// worker waiting each time until the writer has written the piece. Any worker takes any block, so
// a worker that the machine holds up delays one block, not every block it would have had.
class ParallelWriter
{
public:
    ParallelWriter(const SheetData &data, unsigned workers, std::size_t blockRows)
        : m_data(data)
        , m_blockRows(blockRows)
        , m_blocks((data.size() + blockRows - 1) / blockRows)
        , m_workers(workers)
        , m_pieces(std::make_unique_for_overwrite<char[]>(kSlots * kPieceSize))
    {
        for (std::size_t i = 0; i < kSlots; ++i) {
            m_slots[i].buffer = m_pieces.get() + i * kPieceSize;
            m_slots[i].turn = i;
        }
    }

    // Writes the text to out; stops early when out fails. Returns false, with nothing written,
    // when no thread could be started.
    bool writeTo(std::ostream &out)
    {
        std::vector<std::thread> threads;

        // Every way out, an exception from out included, stops the workers and waits for them:
        // none may outlive the sheet it reads.
        struct Joiner
        {
            ParallelWriter &writer;
            std::vector<std::thread> &threads;

            ~Joiner()
            {
                writer.stop();
                for (std::thread &thread : threads)
                    thread.join();
            }
        } joiner { *this, threads };

        try {
            for (unsigned w = 0; w < m_workers; ++w)
                threads.emplace_back(&ParallelWriter::work, this);
        } catch (const std::system_error &) {
            if (threads.empty())
                return false;
        }

        for (std::size_t block = 0; block < m_blocks; ++block) {
            Slot &slot = m_slots[block % kSlots];
            for (bool last = false; !last;) {
                {
                    std::unique_lock lock(m_mutex);
                    m_filled.wait(lock, [&slot] { return slot.filled; });
                    last = slot.last;
                }
                // The worker leaves a filled slot alone until it is emptied.
                out.write(slot.buffer, static_cast<std::streamsize>(slot.size));
                {
                    std::lock_guard lock(m_mutex);
                    slot.filled = false;
                    if (last)
                        slot.turn += kSlots;
                }
                slot.emptied.notify_all();
                if (!out)
                    return true;
            }
        }
        return true;
    }

private:
    // Two pieces for each worker there may be: one being written while the next is filled.
    static constexpr std::size_t kSlots = 2 * kMaxWorkers;

    struct Slot
    {
        char *buffer = nullptr; // a piece of m_pieces
        std::size_t size = 0;
        // The block the slot is for, or waits for.
        std::size_t turn = 0;
        bool filled = false;
        // Whether the filled piece ends the block.
        bool last = false;
        std::condition_variable emptied;
    };

    void work()
    {
        for (;;) {
            std::unique_lock lock(m_mutex);
            if (m_stopped || m_nextBlock == m_blocks)
                return;
            const std::size_t block = m_nextBlock++;
            Slot &slot = m_slots[block % kSlots];
            // Hands the piece to the writer; unless it ends the block, waits until it is written.
            auto handOn = [&](std::size_t size, bool last) {
                slot.size = size;
                slot.last = last;
                slot.filled = true;
                m_filled.notify_one();
                if (!last)
                    slot.emptied.wait(lock, [&] { return m_stopped || !slot.filled; });
                return !m_stopped;
            };
            slot.emptied.wait(lock, [&] { return m_stopped || slot.turn == block; });
            if (m_stopped)
                return;
            lock.unlock();

            Piece piece { slot.buffer, 0 };
            auto flush = [&] {
                lock.lock();
                const bool go = handOn(piece.size, false);
                lock.unlock();
                piece.size = 0;
                return go;
            };
            const std::size_t first = block * m_blockRows;
            if (!formatRows(
                    m_data, first, std::min(first + m_blockRows, m_data.size()), piece, flush))
                return;
            lock.lock();
            handOn(piece.size, true);
        }
    }

    void stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopped = true;
        }
        for (Slot &slot : m_slots)
            slot.emptied.notify_all();
    }

    const SheetData &m_data;
    const std::size_t m_blockRows;
    const std::size_t m_blocks;
    const unsigned m_workers;
    std::unique_ptr<char[]> m_pieces; // the slots' pieces, in one block
    Slot m_slots[kSlots];
    std::mutex m_mutex;
    std::condition_variable m_filled;
    std::size_t m_nextBlock = 0;
    bool m_stopped = false;
};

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
        for (const std::string &cell : row)
            cells->addText(cell);
        if (i < styleGrid.size()) {
            for (const Style &cellStyle : styleGrid[i])
                cells->addStyle(cells->paletteEntry(cellStyle));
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
        if (filledColumns > 0 && filledColumns < columns)
            columns = filledColumns;
        if (filledRows > 0 && filledRows < rows)
            rows = filledRows;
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
            if (j > 0)
                sink(std::string_view("\t"));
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
    if (data.size() * getColumnCount() >= kParallelCells) {
        // The writing thread mostly waits for the workers, so it needs no core of its own.
        const unsigned cores = std::thread::hardware_concurrency();
        if (cores >= 2) {
            const std::size_t blockRows = std::max<std::size_t>(1, kBlockCells / getColumnCount());
            ParallelWriter writer(data, std::min(kMaxWorkers, cores), blockRows);
            if (writer.writeTo(out))
                return;
        }
    }
    const auto buffer = std::make_unique_for_overwrite<char[]>(kSinglePieceSize);
    Piece piece { buffer.get(), 0, kSinglePieceSize };
    auto flush = [&] {
        out.write(piece.data, static_cast<std::streamsize>(piece.size));
        piece.size = 0;
        return static_cast<bool>(out);
    };
    if (formatRows(data, 0, data.size(), piece, flush))
        flush();
}

KeyIndex Sheet::_defaultRowIndexer(const Sheet &sheet)
{
    KeyIndex keys;
    if (sheet.data.empty() || sheet.getColumnCount() == 0)
        return keys;
    keys.reserve(sheet.data.size());
    for (std::size_t i = 0; i < sheet.data.size(); ++i)
        keys.set(sheet.data[i].front(), i);
    return keys;
}

KeyIndex Sheet::_defaultColumnIndexer(const Sheet &sheet)
{
    KeyIndex keys;
    if (sheet.data.empty() || sheet.getColumnCount() == 0)
        return keys;
    const SheetData::Row first = sheet.data.front();
    for (std::size_t j = 0; j < first.size(); ++j)
        keys.set(first[j], j);
    return keys;
}

} // namespace qv
