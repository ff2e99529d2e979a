#include "qv_csv_p.h"
#include "qv_text_p.h"
#include "qv_zip_archive_p.h"

#include <pkg_spreadsheet/qv_spreadsheet_error.h>

namespace qv {

namespace {

// Length of the line terminator at pos as a regular expression's "$" in multi-line mode sees
// it (line feed, carriage return, U+2028, U+2029), or 0.
std::size_t lineTerminatorAt(std::string_view text, std::size_t pos)
{
    if (pos >= text.size()) {
        return 0;
    }
    if (text[pos] == '\n' || text[pos] == '\r') {
        return 1;
    }
    if (pos + 2 < text.size() + 0 && static_cast<unsigned char>(text[pos]) == 0xE2
        && static_cast<unsigned char>(text[pos + 1]) == 0x80
        && (static_cast<unsigned char>(text[pos + 2]) == 0xA8
            || static_cast<unsigned char>(text[pos + 2]) == 0xA9)) {
        return 3;
    }
    return 0;
}

// "$" in multi-line mode: at the end of the text or just before a line terminator.
bool atLineEnd(std::string_view text, std::size_t pos)
{
    return pos == text.size() || lineTerminatorAt(text, pos) > 0;
}

// Column letters of the column counted from 1 (1 is A, 27 is AA).
std::string csvColumnLetters(std::size_t column)
{
    std::string letters;
    for (; column > 0; column = (column - 1) / 26) {
        letters.insert(letters.begin(), static_cast<char>('A' + (column - 1) % 26));
    }
    return letters;
}

// Refuses a cell longer than any cell of a workbook may be.
void boundCsvCell(std::string_view text, std::size_t column, std::size_t rowNumber)
{
    if (text::longerThan(text, limits::kMaxCellTextCharacters)) {
        throw CsvCellRefused("The text of the cell '" + csvColumnLetters(column)
            + std::to_string(rowNumber) + "' is longer than "
            + std::to_string(limits::kMaxCellTextCharacters)
            + " characters; it is refused as unsafe");
    }
}

} // namespace

const CSV &CSV::comma()
{
    static const CSV csv(',', '"', true);
    return csv;
}

const CSV &CSV::semicolon()
{
    static const CSV csv(';', '"', false);
    return csv;
}

const CSV &CSV::tab()
{
    static const CSV csv('\t', '\x1B', false);
    return csv;
}

std::vector<CSV::Row> CSV::parseLines(const std::vector<std::string> &lines, bool lastTry) const
{
    std::vector<Row> rows;
    std::optional<std::string> pending;
    bool boundCells = lastTry;
    auto add = [&](Row &&row) {
        rows.push_back(std::move(row));
        if (!boundCells && rows.size() == 1 && rows.front().size() != 1) {
            boundCells = true;
            for (std::size_t c = 0; c < rows.front().size(); ++c) {
                boundCsvCell(rows.front()[c], c + 1, 1);
            }
        }
    };
    OpenRow open;
    for (const std::string &line : lines) {
        if (!pending) {
            std::optional<Row> row = parseIncompleteRow(line, rows.size() + 1, boundCells, &open);
            if (row) {
                add(std::move(*row));
            } else if (!m_multiLine) {
                throw SpreadsheetError("Invalid row!");
            } else {
                pending = line;
            }
        } else {
            *pending += "\r\n";
            *pending += line;
            std::optional<Row> row =
                parseIncompleteRow(*pending, rows.size() + 1, boundCells, &open);
            if (row) {
                add(std::move(*row));
                pending.reset();
            }
        }
        // A quoted field closed by a lone delimiter that neither a separator nor a line end
        // follows stays open whatever lines come after it: the file ends with this error.
        if (pending && !open.resumable) {
            break;
        }
    }
    if (pending) {
        throw SpreadsheetError("incomplete or invalid last row");
    }
    return rows;
}

// Takes fields from the front of the text the way the four patterns would match them:
//   separator           S
//   unquoted field      ([^DS]+)(?:S|$)            multi-line
//   quoted field        D((?:D{2}|[^D])*)D(?:S|$)   multi-line
// with greedy matching and backtracking worked out by hand.
std::optional<CSV::Row> CSV::parseIncompleteRow(
    std::string_view text, std::size_t rowNumber, bool boundCells, OpenRow *open) const
{
    const char s = m_separator;
    const char d = m_textDelimiter;
    Row cells;
    std::size_t pos = 0;
    std::size_t resumeAt = 0;
    if (open && open->resumable) {
        cells = std::move(open->cells);
        pos = open->fieldStart;
        resumeAt = open->scanned;
    }
    if (open) {
        *open = OpenRow {};
    }
    const auto addCsvCell = [&](Row &row, std::string_view cell, std::size_t number) {
        if (boundCells) {
            boundCsvCell(cell, row.size() + 1, number);
        }
        row.emplace_back(cell);
    };
    while (pos < text.size()) {
        const char first = text[pos];
        if (first == s) {
            cells.emplace_back();
            ++pos;
            continue;
        }
        if (first != d) {
            // The greedy run of characters that are neither S nor D.
            std::size_t end = pos;
            while (end < text.size() && text[end] != s && text[end] != d) {
                ++end;
            }
            if (end == text.size()) {
                addCsvCell(cells, text.substr(pos), rowNumber);
                pos = end;
                continue;
            }
            if (text[end] == s) {
                addCsvCell(cells, text.substr(pos, end - pos), rowNumber);
                pos = end + 1;
                continue;
            }
            // Stopped at D: backtrack to the last line end inside the run, after its first
            // character; "$" is empty, so the rest continues at that line terminator.
            std::size_t cut = std::string_view::npos;
            for (std::size_t k = end - 1; k > pos; --k) {
                if (lineTerminatorAt(text, k) > 0) {
                    cut = k;
                    break;
                }
            }
            if (cut == std::string_view::npos) {
                throw SpreadsheetError("Invalid row!");
            }
            addCsvCell(cells, text.substr(pos, cut - pos), rowNumber);
            pos = cut;
            continue;
        }
        // Quoted field: closing candidates are the delimiters met while the body is still a run
        // of non-delimiters and doubled delimiters; the longest body whose closing delimiter is
        // followed by S or a line end wins.
        // A field read up to the end of a shorter text held no closing candidate there, and
        // what was read stays as it was: go on where that reading stopped.
        std::size_t i = resumeAt > pos ? resumeAt : pos + 1;
        resumeAt = 0;
        std::size_t match = std::string_view::npos;
        std::size_t matchEnd = 0;
        while (i < text.size()) {
            if (text[i] != d) {
                ++i;
                continue;
            }
            if (i + 1 < text.size() && text[i + 1] == s) {
                match = i;
                matchEnd = i + 2;
            } else if (atLineEnd(text, i + 1)) {
                match = i;
                matchEnd = i + 1;
            }
            if (i + 1 < text.size() && text[i + 1] == d) {
                i += 2;
            } else {
                break;
            }
        }
        if (match == std::string_view::npos) {
            if (open && i >= text.size()) {
                open->cells = std::move(cells);
                open->fieldStart = pos;
                open->scanned = text.size();
                open->resumable = true;
            }
            return std::nullopt;
        }
        addCsvCell(cells, text.substr(pos + 1, match - pos - 1), rowNumber);
        pos = matchEnd;
    }
    return cells;
}

std::vector<std::string> splitLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n' || c == '\r') {
            lines.emplace_back(text.substr(start, i - start));
            i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < text.size()) {
        lines.emplace_back(text.substr(start));
    }
    return lines;
}

} // namespace qv
