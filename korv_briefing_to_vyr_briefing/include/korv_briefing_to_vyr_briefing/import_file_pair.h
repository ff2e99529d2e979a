#pragma once

#include <QString>

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// One row of a briefing sheet: its cell texts in UTF-8, counted from 0.
using BriefingRow = std::vector<std::string>;

// The rows of a briefing's first sheet; row 0 is the header row, which no conversion reads.
using BriefingRows = std::vector<BriefingRow>;

// The cell's address as a workbook shows it: column letters and row number, "L5" for cell index
// 11 of sheet row index 4.
QString briefingCellName(std::size_t rowIndex, std::size_t cellIndex);

// The cell text at `cellIndex` of the sheet row at `rowIndex`; throws RangeError naming the row
// (numbered as in the sheet, header row 1) and the cell when the row is shorter.
const std::string &briefingCell(
    const BriefingRows &rows, std::size_t rowIndex, std::size_t cellIndex);

// One row of the kind table: a briefing's kind name with its material, finishing ("afwerking"),
// production and the media manager's kind code.
struct BriefingKind
{
    std::string_view name;
    std::string_view material;
    std::string_view afwerking;
    std::string_view production;
    std::string_view kind;
};

// The twelve rows of the kind table in their fixed order.
std::span<const BriefingKind> briefingKindTable();

// The kind table's row for a kind name (whole text, exact case and blanks), or nullptr.
const BriefingKind *findBriefingKind(std::string_view name);

// A tab-separated text being built: values of a line joined by a tab, lines joined by a line
// feed, none after the last line. Values are written as they are (cells hold no tab or line
// break, the sheet has replaced those by markers).
class TsvText
{
public:
    void addLine(std::span<const std::string_view> values);

    void addLine(std::initializer_list<std::string_view> values)
    {
        addLine(std::span<const std::string_view>(values.begin(), values.size()));
    }

    // Makes room for `bytes` bytes in all, so that a large file is not copied while it grows.
    void reserve(std::size_t bytes) { m_bytes.reserve(bytes); }

    const std::string &bytes() const { return m_bytes; }

    std::size_t lineCount() const { return m_lines; }

private:
    std::string m_bytes;
    std::size_t m_lines = 0;
};

// The items file and the specs file of one conversion, kept in memory until every row is done.
struct ImportFilePair
{
    TsvText items;
    TsvText specs;
};

// Keys and headers of the ten columns of the specs file, the same for both briefing kinds.
std::span<const std::string_view> specsFileKeys();
std::span<const std::string_view> specsFileHeaders();

// Starts the specs text with its key line and header line.
void startSpecsFile(TsvText &specs);

// The report sent for each converted row: "Row: " and the row's cells joined by ", ".
QString briefingRowReport(const BriefingRow &row);

// The two files written beside an input briefing.
struct ImportFilePaths
{
    QString items; // base name + "_ZPT.tsv"
    QString specs; // base name + "_ZPT_SPECS.tsv"
};

// The paths of the pair for an input file: its name up to the last ".", in the input's folder
// (the path up to its last "/"). "/data/wk12.xlsx" gives "/data/wk12_ZPT.tsv" and
// "/data/wk12_ZPT_SPECS.tsv".
ImportFilePaths importFilePaths(const QString &inputFile);

// Writes the items file and then the specs file as UTF-8 without byte-order mark, replacing files
// of those names. Throws FileSystemException naming the file when one cannot be written; a
// previous file of that name is then left as it was.
ImportFilePaths writeImportFilePair(const QString &inputFile, const ImportFilePair &pair);

} // namespace qv
