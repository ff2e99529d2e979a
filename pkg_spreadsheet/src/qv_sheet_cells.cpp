/*
 * Builds and queries the packed storage of a sheet's cells. Texts are first brought to their shown
 * form, then kept either length-prefixed in a per-sheet byte buffer or once in a pool, and each
 * cell is a 32-bit reference to one of these. Cells and styles are appended to an open row, whose
 * start is the last entry of three parallel arrays; endRow() closes it by appending the next
 * starts. References to pooled texts may be added before the pool is complete, so
 * dropEmptySharedRefs() has to run before reading.
 */
#include "qv_sheet_cells_p.h"
#include "qv_text_p.h"

#include <pkg_spreadsheet/qv_spreadsheet_error.h>

#include <algorithm>
#include <cstring>

namespace qv {

namespace {

constexpr std::uint32_t kSharedBit = SheetCells::kSharedBit;

// Whether a cell may need converting: it holds a tab, line feed or carriage return, or starts or
// ends with a byte that can begin or end a trimmed character or a soft hyphen.
bool mayNeedConversion(std::string_view cell)
{
    if (cell.empty()) {
        return false;
    }
    const auto first = static_cast<unsigned char>(cell.front());
    const auto last = static_cast<unsigned char>(cell.back());
    // True here is only a suspicion: sheetCellText() then does the full conversion and still gives
    // the cell back if nothing changed.
    if (first <= 0x20 || first >= 0x80 || last <= 0x20 || last >= 0x80) {
        return true;
    }
    // Tab, line feed and carriage return are the only bytes up to '\r' that matter: eight bytes
    // at a time pass over all others until a word holds one up to '\r', one byte at a time from
    // there.
    std::size_t i = 0;
    for (; i + 8 <= cell.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, cell.data() + i, 8);
        constexpr std::uint64_t kByteOnes = 0x0101010101010101ULL;
        // Subtracting 14 from each byte sets the top bit of those below 14: a tab gives 9 - 14 =
        // 0xFB, while 'A' gives 0x33. ~word leaves out bytes that had the top bit already. A
        // borrow can also flag a 14 above a real hit, which does no harm since the loop below
        // looks at each byte.
        if (((word - kByteOnes * ('\r' + 1)) & ~word & (kByteOnes * 0x80)) != 0) {
            break;
        }
    }
    for (; i < cell.size(); ++i) {
        const char c = cell[i];
        if (static_cast<unsigned char>(c) <= '\r' && (c == '\t' || c == '\n' || c == '\r')) {
            return true;
        }
    }
    return false;
}

} // namespace

std::string_view sheetCellText(std::string_view cell, std::string &scratch)
{
    if (!mayNeedConversion(cell)) {
        return cell;
    }
    scratch.clear();
    for (std::size_t i = 0; i < cell.size(); ++i) {
        const char c = cell[i];
        // Tested before the single characters, so that a pair gives one marker: "a\r\nb" becomes
        // "a&crlf;b".
        if (c == '\r' && i + 1 < cell.size() && cell[i + 1] == '\n') {
            scratch += "&crlf;";
            ++i;
        } else if (c == '\n') {
            scratch += "&hrt;";
        } else if (c == '\r') {
            scratch += "&srt;";
        } else if (c == '\t') {
            scratch += "&tab;";
        } else {
            scratch.push_back(c);
        }
    }
    // Trimming comes after the replacement, so a line break or tab at either end survives as its
    // marker.
    std::string_view trimmed = text::trim(scratch);
    if (trimmed.size() >= 2 && static_cast<unsigned char>(trimmed[0]) == 0xC2
        && static_cast<unsigned char>(trimmed[1]) == 0xAD) {
        trimmed.remove_prefix(2);
    }
    // An unchanged text is returned as the caller's own view, which does not depend on scratch and
    // its next reuse.
    return trimmed == cell ? cell : trimmed;
}

std::uint32_t TextPool::add(std::string_view text)
{
    // A number must leave the top bit free, as addShared() sets it to mark the reference.
    if (m_ends.size() >= kSharedBit) {
        throw SpreadsheetError(
            "The workbook holds more than " + std::to_string(kSharedBit) + " shared texts");
    }
    const std::string_view shown = sheetCellText(text, m_scratch);
    const auto index = static_cast<std::uint32_t>(m_ends.size());
    if (shown.empty()) {
        m_empty.push_back(index);
    }
    m_bytes.append(shown.data(), shown.size());
    // Only ends are stored: a text starts where the one before ends, and an empty one repeats that
    // end.
    m_ends.push_back(m_bytes.size());
    return index;
}

SheetCells::SheetCells()
{
    // The open row's starts exist from the beginning, so rowCount(), one less than the entries, is
    // 0 here.
    m_rowRefStart.push_back(0);
    m_rowLocalBase.push_back(0);
    m_rowStyleStart.push_back(0);
    // Entry 0 must be the default style: addStyle() stores nothing for it, and style() falls back
    // to it.
    m_palette.push_back(Style::defaultStyle());
    m_paletteEntries.emplace(Style::defaultStyle(), 0);
}

std::size_t SheetCells::filledLength(std::size_t row, std::size_t limit) const
{
    if (row >= rowCount()) {
        return 0;
    }
    const std::uint32_t *refs = m_refs.data() + m_rowRefStart[row];
    std::size_t length = std::min(limit, cellCount(row));
    // Compares references, not texts: a shared text that is empty counts as filled until
    // dropEmptySharedRefs() has zeroed its cells.
    while (length > 0 && refs[length - 1] == 0) {
        --length;
    }
    return length;
}

const Style &SheetCells::style(std::size_t row, std::size_t column) const
{
    if (row >= rowCount()) {
        return m_palette.front();
    }
    const StyleEntry *first = m_styles.data() + m_rowStyleStart[row];
    const StyleEntry *last = m_styles.data() + m_rowStyleStart[row + 1];
    // The entries of a row are in ascending position, as addStyle() only moves forward, so a
    // binary search finds the column.
    const StyleEntry *found = std::lower_bound(first, last, column,
        [](const StyleEntry &entry, std::size_t position) { return entry.position < position; });
    if (found == last || found->position != column) {
        return m_palette.front();
    }
    return m_palette[found->paletteEntry];
}

void SheetCells::reserve(
    std::size_t cells, std::size_t textBytes, std::size_t styledCells, std::size_t rows)
{
    m_refs.reserve(cells);
    m_local.reserve(textBytes);
    m_styles.reserve(styledCells);
    m_rowRefStart.reserve(rows + 1);
    m_rowLocalBase.reserve(rows + 1);
    m_rowStyleStart.reserve(rows + 1);
}

void SheetCells::addEmpty(std::size_t count)
{
    m_refs.fill(count, 0);
}

std::size_t SheetCells::addText(std::string_view text)
{
    const std::string_view shown = sheetCellText(text, m_scratch);
    if (shown.empty()) {
        m_refs.push_back(0);
        return 0;
    }
    return addPlainText(shown);
}

std::size_t SheetCells::addPlainText(std::string_view text)
{
    // Offsets count from the open row's base, so the limit holds for each row and not for the
    // whole sheet. One is added because 0 means empty, and the sum must stay below the shared bit.
    const std::uint64_t offset = m_local.size() - m_rowLocalBase.back();
    if (offset + 1 >= kSharedBit) {
        throw SpreadsheetError(
            "A row of the sheet holds more than 2 GB of text; it is refused as unsafe");
    }
    // The length (seven bits a byte, low first) and the bytes, written in place.
    char *out = m_local.reserveTail(text.size() + 10);
    char *const start = out;
    std::size_t length = text.size();
    // A length of 300 is written as 0xAC 0x02: the low seven bits (44) with the top bit for "more
    // follows", then 2. Ten bytes are enough for any 64-bit length.
    while (length >= 0x80) {
        *out++ = static_cast<char>(0x80 | (length & 0x7F));
        length >>= 7;
    }
    *out++ = static_cast<char>(length);
    copyBytes(out, text.data(), text.size());
    m_local.commit(static_cast<std::size_t>(out - start) + text.size());
    m_refs.push_back(static_cast<std::uint32_t>(offset + 1));
    return text.size();
}

void SheetCells::addShared(std::uint32_t index)
{
    m_refs.push_back(index | kSharedBit);
}

void SheetCells::dropEmptySharedRefs()
{
    if (!m_shared || m_shared->emptyTexts().empty()) {
        return;
    }
    std::vector<bool> empty(m_shared->size());
    for (const std::uint32_t index : m_shared->emptyTexts()) {
        empty[index] = true;
    }
    std::uint32_t *refs = m_refs.data();
    for (std::size_t k = 0; k < m_refs.size(); ++k) {
        // The bit is tested first: a local reference is an offset and must not index the flags.
        if ((refs[k] & kSharedBit) && empty[refs[k] & ~kSharedBit]) {
            refs[k] = 0;
        }
    }
}

std::uint32_t SheetCells::paletteEntry(const Style &style)
{
    // Equal styles share one entry, so the numbers handed out earlier stay valid and the palette
    // grows only with distinct styles.
    const auto found = m_paletteEntries.find(style);
    if (found != m_paletteEntries.end()) {
        return found->second;
    }
    const auto entry = static_cast<std::uint32_t>(m_palette.size());
    m_palette.push_back(style);
    m_paletteEntries.emplace(style, entry);
    return entry;
}

void SheetCells::endRow()
{
    m_rowRefStart.push_back(m_refs.size());
    m_rowLocalBase.push_back(m_local.size());
    m_rowStyleStart.push_back(m_styles.size());
    // Style positions count from 0 again in the next row.
    m_openStylePosition = 0;
}

void SheetCells::insertEmptyRows(std::size_t count)
{
    // Rows without cells start and end where the open row starts.
    m_rowRefStart.fill(count, m_rowRefStart.back());
    // The open row keeps what it already holds, since its start is still the last value: starts
    // {0, 3} with a count of 2 become {0, 3, 3, 3}.
    m_rowLocalBase.fill(count, m_rowLocalBase.back());
    m_rowStyleStart.fill(count, m_rowStyleStart.back());
}

void SheetCells::endRowEmpty()
{
    // Cutting back to the open row's starts discards just what was added since the last endRow().
    m_refs.truncate(static_cast<std::size_t>(m_rowRefStart.back()));
    m_local.truncate(static_cast<std::size_t>(m_rowLocalBase.back()));
    m_styles.truncate(static_cast<std::size_t>(m_rowStyleStart.back()));
    endRow();
}

void SheetCells::repeatLastRow(std::size_t count)
{
    // Needs at least one ended row, and an open row with nothing in it yet: the copies are
    // appended from its start.
    const std::size_t row = rowCount() - 1;
    const auto refStart = static_cast<std::size_t>(m_rowRefStart[row]);
    const std::size_t cells = cellCount(row);
    const auto styleStart = static_cast<std::size_t>(m_rowStyleStart[row]);
    const auto styles = static_cast<std::size_t>(m_rowStyleStart[row + 1] - m_rowStyleStart[row]);
    for (std::size_t k = 0; k < count; ++k) {
        // The copy reads the texts of the row it repeats.
        m_rowLocalBase.back() = m_rowLocalBase[row];
        // Room is made before m_refs.data() is read, so the source pointer is right even if the
        // buffer moved.
        std::uint32_t *refs = m_refs.reserveTail(cells);
        std::copy_n(m_refs.data() + refStart, cells, refs);
        m_refs.commit(cells);
        StyleEntry *entries = m_styles.reserveTail(styles);
        std::copy_n(m_styles.data() + styleStart, styles, entries);
        m_styles.commit(styles);
        // Sets the following row's text base to the end of the local texts again, so only the
        // repeated rows share the earlier stretch and no text is copied.
        endRow();
    }
}

} // namespace qv
