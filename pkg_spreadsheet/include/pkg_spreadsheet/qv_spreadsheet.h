#pragma once

#include <pkg_spreadsheet/qv_sheet.h>
#include <pkg_spreadsheet/qv_spreadsheet_error.h>

#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace qv {

// The front of the spreadsheet reader: made for one xlsx, xlsm, ods, csv or tsv file, it reads
// the file into sheets kept by name, in the order of the workbook.
class Spreadsheet
{
public:
    // Refuses any other extension (any letter case) with SpreadsheetError
    // "Unhandled format '.<lower-cased extension>'."; reads nothing.
    explicit Spreadsheet(std::filesystem::path file);

    // "xlsx", "xlsm", "ods", "csv", "tsv", as a new list on every call.
    static std::vector<std::string> getSupportedFileExtensions();

    const std::filesystem::path &file() const { return m_file; }

    // Reads the file and adds its sheets (a sheet of a name already present replaces it in its
    // place). Throws SpreadsheetError (UnsupportedOperationError for an unknown workbook format)
    // or std::bad_alloc; on failure the sheets stay as they were.
    Spreadsheet &readSync();

    // Runs readSync() and hands the spreadsheet to onRead, or the failure to onError.
    void read(const std::function<void(Spreadsheet &)> &onRead,
        const std::function<void(std::exception_ptr)> &onError);

    // The sheet names, in the order in which the sheets were added.
    std::vector<std::string> getSheets() const;
    // The sheet of that name; an empty sheet when there is none (nothing is added).
    const Sheet &getSheet(const std::string &name) const;
    // Sheet::zero() without sheets, else the first sheet.
    const Sheet &getFirstSheet() const;

    bool isEmpty() const { return m_sheets.empty(); }

private:
    void _parseWithSpreadsheetDecoder(const std::filesystem::path &file);
    void _parseWithCsv(const std::filesystem::path &file);
    void putSheet(const std::string &name, Sheet sheet);

    std::filesystem::path m_file;
    OrderedMap<Sheet> m_sheets;
};

} // namespace qv
