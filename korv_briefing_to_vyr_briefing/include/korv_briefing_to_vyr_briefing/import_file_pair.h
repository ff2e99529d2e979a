#pragma once

#include <pkg_spreadsheet/qv_sheet.h>

#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// One row of a briefing sheet held as texts: its cell texts in UTF-8, counted from 0.
using BriefingRow = std::vector<std::string>;

// Rows held as texts; row 0 is the header row, which no conversion reads.
using BriefingRows = std::vector<BriefingRow>;

// The rows of a briefing's first sheet as the conversions read them: the sheet's own cells in
// place, without a copy, or rows held as texts. Row 0 is the header row. Refers to the rows it
// is made from, which must outlive it.
class BriefingSheet
{
public:
    BriefingSheet(const SheetData &data)
        : m_data(&data)
    { }

    BriefingSheet(const BriefingRows &rows)
        : m_rows(&rows)
    { }

    std::size_t size() const { return m_data ? m_data->size() : m_rows->size(); }

    std::size_t cellCount(std::size_t row) const
    {
        return m_data ? (*m_data)[row].size() : (*m_rows)[row].size();
    }

    // The cell's text; `column` must be below cellCount(row).
    std::string_view text(std::size_t row, std::size_t column) const
    {
        return m_data ? (*m_data)[row][column] : std::string_view((*m_rows)[row][column]);
    }

private:
    const SheetData *m_data = nullptr;
    const BriefingRows *m_rows = nullptr;
};

// The cell's address as a workbook shows it: column letters and row number, "L5" for cell index
// 11 of sheet row index 4.
QString briefingCellName(std::size_t rowIndex, std::size_t cellIndex);

// The cell text at `cellIndex` of the sheet row at `rowIndex`; throws RangeError naming the row
// (numbered as in the sheet, header row 1) and the cell when the row is shorter.
std::string_view briefingCell(
    const BriefingSheet &rows, std::size_t rowIndex, std::size_t cellIndex);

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

// Where the lines of one tab-separated file go: values of a line joined by a tab, lines joined
// by a line feed, none after the last line. Values are written as they are (cells hold no tab or
// line break, the sheet has replaced those by markers).
class TsvLines
{
public:
    virtual ~TsvLines() = default;

    virtual void addLine(std::span<const std::string_view> values) = 0;

    void addLine(std::initializer_list<std::string_view> values)
    {
        addLine(std::span<const std::string_view>(values.begin(), values.size()));
    }

    std::size_t lineCount() const { return m_lines; }

protected:
    // Appends the line's bytes, with the line feed before it when it is not the first line.
    template <typename Out> void appendLine(Out &out, std::span<const std::string_view> values)
    {
        if (m_lines > 0) {
            out += '\n';
        }
        bool first = true;
        for (std::string_view value : values) {
            if (!first) {
                out += '\t';
            }
            first = false;
            out += value;
        }
        ++m_lines;
    }

private:
    std::size_t m_lines = 0;
};

// A tab-separated text kept in memory.
class TsvText final : public TsvLines
{
public:
    using TsvLines::addLine;

    void addLine(std::span<const std::string_view> values) override { appendLine(m_bytes, values); }

    const std::string &bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

// The items file and the specs file of one conversion, kept in memory.
struct ImportFilePair
{
    TsvText items;
    TsvText specs;
};

// Keys and headers of the ten columns of the specs file, the same for both briefing kinds.
std::span<const std::string_view> specsFileKeys();
std::span<const std::string_view> specsFileHeaders();

// Starts the specs text with its key line and header line.
void startSpecsFile(TsvLines &specs);

// The report sent for each converted row: "Row: " and the row's cells joined by ", ".
QString briefingRowReport(const BriefingSheet &rows, std::size_t rowIndex);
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

// The pair written as a conversion goes: each file is streamed to a temporary file beside its
// place and moved into place by commit(), so that a conversion that fails on a row leaves any
// earlier pair as it was and holds neither file in memory. Each file has a thread of its own that
// writes its pieces and flushes it while the conversion goes on; a write that fails is reported
// by the next line that completes a piece, or by commit(). Destroyed without commit(), it removes
// the temporary files.
class ImportFileWriter
{
public:
    // Writes bytes to a file descriptor as POSIX write() does: the count written, or -1 with
    // errno set.
    using WriteBytes = std::function<qint64(int fd, const char *data, std::size_t size)>;

    // Creates both temporary files. Throws FileSystemException naming the file when one cannot be
    // created. `write` takes the place of write() for every piece (tests make it fail), called
    // on the files' threads; none keeps write().
    explicit ImportFileWriter(const QString &inputFile, WriteBytes write = {});
    ~ImportFileWriter();
    ImportFileWriter(const ImportFileWriter &) = delete;
    ImportFileWriter &operator=(const ImportFileWriter &) = delete;

    TsvLines &items();
    TsvLines &specs();

    // Writes the rest of both files and flushes both to the disk, then moves the items file and
    // the specs file into place, replacing files of those names. Throws FileSystemException
    // naming the file and the system's reason ("No space left on device") when one cannot be
    // written: a failure while writing or flushing leaves an earlier pair whole; only when the
    // specs file cannot be moved into place is the new items file already there.
    ImportFilePaths commit();

private:
    class File;

    ImportFilePaths m_paths;
    WriteBytes m_write;
    std::unique_ptr<File> m_items;
    std::unique_ptr<File> m_specs;
};

// Writes the items file and the specs file as UTF-8 without byte-order mark, replacing files of
// those names, as ImportFileWriter::commit() does. Throws FileSystemException as that does.
ImportFilePaths writeImportFilePair(const QString &inputFile, const ImportFilePair &pair);

} // namespace qv
