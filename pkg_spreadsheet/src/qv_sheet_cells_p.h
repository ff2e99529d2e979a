#pragma once

#include "qv_flat_buffer_p.h"

#include <pkg_spreadsheet/qv_style.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qv {

// A cell text as a sheet shows it: line breaks and tabs replaced by the markers "&crlf;",
// "&hrt;", "&srt;" and "&tab;", trimmed, one leading soft hyphen dropped. Returns text itself
// when nothing changes, else a view of scratch.
std::string_view sheetCellText(std::string_view text, std::string &scratch);

// Texts that many cells show (a workbook's shared strings), stored back to back once, each
// already in the form sheetCellText gives.
class TextPool
{
public:
    // Adds the text (converted) and returns its number.
    std::uint32_t add(std::string_view text);

    // Room for about count texts of bytes in all, guessed ahead.
    void reserve(std::size_t count, std::size_t bytes)
    {
        m_ends.reserve(count);
        m_bytes.reserve(bytes);
    }

    std::string_view operator[](std::uint32_t index) const
    {
        const std::uint64_t start = index == 0 ? 0 : m_ends[index - 1];
        return { m_bytes.data() + start, static_cast<std::size_t>(m_ends[index] - start) };
    }

    std::size_t size() const { return m_ends.size(); }

    // The numbers of the texts that are empty once converted, in order.
    const std::vector<std::uint32_t> &emptyTexts() const { return m_empty; }

private:
    FlatBuffer<char> m_bytes;
    FlatBuffer<std::uint64_t> m_ends;
    std::vector<std::uint32_t> m_empty;
    std::string m_scratch;
};

// The cells of a sheet as the readers build them and the sheet then shares: row by row, each row
// a run of cell references of its own length. A reference is 0 for an empty text, a shared text's
// number with the top bit set, or else one more than the offset of a length-prefixed text in the
// row's stretch of the local text buffer. Styles are kept per row as (position, palette entry)
// pairs for the cells whose style is not the default one. Texts are stored in the form
// sheetCellText gives.
class SheetCells
{
public:
    // The bit of a cell reference that marks a shared text's number.
    static constexpr std::uint32_t kSharedBit = 0x80000000u;

    SheetCells();

    // Reading.
    std::size_t rowCount() const { return m_rowRefStart.size() - 1; }

    std::size_t cellCount(std::size_t row) const
    {
        return static_cast<std::size_t>(m_rowRefStart[row + 1] - m_rowRefStart[row]);
    }

    // The text of the cell; empty beyond the stored cells.
    std::string_view text(std::size_t row, std::size_t column) const
    {
        if (row >= rowCount() || column >= cellCount(row)) {
            return {};
        }
        return textOf(row, m_refs[static_cast<std::size_t>(m_rowRefStart[row]) + column]);
    }

    // The stored cells of a row, read one after another: what text() gives for the columns
    // below size(), without its checks for each cell.
    class RowTexts
    {
    public:
        std::size_t size() const { return m_count; }

        std::string_view operator[](std::size_t column) const
        {
            return m_cells->refText(m_local, m_refs[column]);
        }

    private:
        friend class SheetCells;

        const SheetCells *m_cells = nullptr;
        const std::uint32_t *m_refs = nullptr;
        const char *m_local = nullptr; // the row's stretch of the local texts
        std::size_t m_count = 0;
    };

    RowTexts rowTexts(std::size_t row) const
    {
        RowTexts texts;
        if (row < rowCount()) {
            texts.m_cells = this;
            texts.m_refs = m_refs.data() + m_rowRefStart[row];
            texts.m_local = m_local.data() + m_rowLocalBase[row];
            texts.m_count = cellCount(row);
        }
        return texts;
    }

    // One more than the position of the last non-empty cell among the first limit; 0 for none.
    std::size_t filledLength(std::size_t row, std::size_t limit) const;
    const Style &style(std::size_t row, std::size_t column) const;

    // Room for about this many cells, bytes of their own texts, styled cells and rows, guessed
    // ahead: a guess too high costs address space only, one too low growing.
    void reserve(
        std::size_t cells, std::size_t textBytes, std::size_t styledCells, std::size_t rows);

    // Building, row by row: cells and styles of the open row, then endRow().
    void setSharedTexts(std::shared_ptr<const TextPool> shared) { m_shared = std::move(shared); }

    void addEmpty(std::size_t count);
    // Both return the bytes of the text as the cell holds it.
    std::size_t addText(std::string_view text);
    // A text that the conversion leaves as it is (a number's, a date's): not empty, without
    // tabs or line breaks, nothing to trim at either end.
    std::size_t addPlainText(std::string_view text);
    // A shared text's cell. The shared texts may still be growing (on another thread) while
    // cells are added: addShared() does not look at them, and dropEmptySharedRefs() must follow
    // once they are complete.
    void addShared(std::uint32_t index);
    // Makes the cells of empty shared texts empty cells, as an empty text is stored; needed
    // before reading when addShared() was used. Costs nothing when no shared text is empty.
    void dropEmptySharedRefs();

    std::size_t openRowCells() const
    {
        return m_refs.size() - static_cast<std::size_t>(m_rowRefStart.back());
    }

    // Styles of the open row are placed at their own positions 0, 1, 2, ...
    void addStyle(std::uint32_t paletteEntry, std::size_t count = 1)
    {
        if (paletteEntry != 0) {
            for (std::size_t k = 0; k < count; ++k) {
                m_styles.push_back(
                    { static_cast<std::uint32_t>(m_openStylePosition + k), paletteEntry });
            }
        }
        m_openStylePosition += static_cast<std::uint32_t>(count);
    }

    std::uint32_t paletteEntry(const Style &style);
    void endRow();
    // Puts count rows without cells before the open row.
    void insertEmptyRows(std::size_t count);
    // Ends the open row without its cells and styles.
    void endRowEmpty();
    // Repeats the last ended row count more times.
    void repeatLastRow(std::size_t count);

private:
    struct StyleEntry
    {
        std::uint32_t position;
        std::uint32_t paletteEntry;
    };

    std::string_view textOf(std::size_t row, std::uint32_t ref) const
    {
        return refText(m_local.data() + m_rowLocalBase[row], ref);
    }

    // The text of a reference of a row whose local texts start at local.
    std::string_view refText(const char *local, std::uint32_t ref) const
    {
        if (ref == 0) {
            return {};
        }
        if (ref & kSharedBit) {
            return (*m_shared)[ref & ~kSharedBit];
        }
        const char *p = local + (ref - 1);
        std::size_t length = 0;
        for (int shift = 0;; shift += 7) {
            const auto byte = static_cast<unsigned char>(*p++);
            length |= static_cast<std::size_t>(byte & 0x7F) << shift;
            if (byte < 0x80) {
                break;
            }
        }
        return { p, length };
    }

    void beginRow();

    std::shared_ptr<const TextPool> m_shared;
    FlatBuffer<char> m_local;
    FlatBuffer<std::uint32_t> m_refs;
    FlatBuffer<std::uint64_t> m_rowRefStart; // rows + 1 (the open row's start last)
    FlatBuffer<std::uint64_t> m_rowLocalBase; // rows + 1
    FlatBuffer<StyleEntry> m_styles;
    FlatBuffer<std::uint64_t> m_rowStyleStart; // rows + 1
    std::uint32_t m_openStylePosition = 0;
    std::vector<Style> m_palette;
    std::unordered_map<Style, std::uint32_t> m_paletteEntries;
    std::string m_scratch;
};

} // namespace qv
