#pragma once

#include <pkg_spreadsheet/qv_spreadsheet_error.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Settings of the delimited-text parser: one separator, one text delimiter, and whether a quoted
// field that is open at the end of a line continues on the next one.
class CSV
{
public:
    using Row = std::vector<std::string>;

    CSV(char separator, char textDelimiter, bool multiLine)
        : m_separator(separator)
        , m_textDelimiter(textDelimiter)
        , m_multiLine(multiLine)
    { }

    static const CSV &comma(); // ",", double quote, multi-line
    static const CSV &semicolon(); // ";", double quote, single-line
    static const CSV &tab(); // tab, U+001B, single-line

    // The rows of the lines, in order. Throws SpreadsheetError "Invalid row!" or
    // "incomplete or invalid last row", and CsvCellRefused for a cell longer than a workbook's
    // cell may be.
    // lastTry: the rows are kept whatever their first row holds. Otherwise a result whose first
    // row is one cell gives way to another try, and a cell is refused only once the first row
    // shows that the result is kept.
    std::vector<Row> parseLines(const std::vector<std::string> &lines, bool lastTry = true) const;

    // Where an incomplete row stopped: the cells before its open quoted field, where that field
    // starts and how far its body has been read. A row that goes on over more lines is read on
    // from there, so a long open field costs its length once, not once for every line.
    struct OpenRow
    {
        Row cells;
        std::size_t fieldStart = 0;
        std::size_t scanned = 0;
        bool resumable = false;
    };

    // The cells of one row, or nullopt when a quoted field is still open (the row is
    // incomplete). Throws SpreadsheetError "Invalid row!", and with boundCells CsvCellRefused
    // naming the row rowNumber.
    // open: where an earlier call with the front of this text stopped, and where this call
    // stops when it gives nullopt (resumable stays false when no text added could complete
    // the row).
    std::optional<Row> parseIncompleteRow(std::string_view text, std::size_t rowNumber = 1,
        bool boundCells = true, OpenRow *open = nullptr) const;

private:
    char m_separator;
    char m_textDelimiter;
    bool m_multiLine;
};

// A cell of delimited text beyond the cell bound of the workbooks: refused as unsafe.
class CsvCellRefused : public SpreadsheetError
{
public:
    using SpreadsheetError::SpreadsheetError;
};

// Splits text into lines at "\n", "\r" and "\r\n"; nothing after a final terminator is a line.
std::vector<std::string> splitLines(std::string_view text);

} // namespace qv
