#pragma once

#include "qv_zip_archive_p.h"

#include <optional>
#include <string>
#include <string_view>

namespace qv {

// What one c element carried: its attributes and the texts of its first v child and of its first
// t descendant, as views.
struct CellFields
{
    std::optional<std::string_view> reference;
    std::optional<std::string_view> type;
    std::optional<std::string_view> style;
    bool hasChildren = false;
    std::optional<std::string_view> value;
    std::optional<std::string_view> inlineText;
};

// Takes a worksheet's cells and row ends straight from its scanning, in document order. The views
// of a call are valid during it only.
class WorksheetSink
{
public:
    virtual void cell(const CellFields &cell) = 0;
    virtual void rowEnd(bool hasNumber, std::string_view number) = 0;

protected:
    ~WorksheetSink() = default;
};

// Scans the worksheet part that stream gives and hands its cells and row ends to sink as it meets
// them; what the sink throws ends the scan. Throws SpreadsheetError, naming the part and the sheet,
// for a part that is not a well-formed worksheet.
// Refuses a cell whose text is beyond limits::kMaxCellTextCharacters; where names the sheet.
[[noreturn]] void refuseLongCellText(std::string_view reference, const std::string &where);

void scanWorksheet(ZipArchive::Reader &stream, const std::string &path, const std::string &name,
    WorksheetSink &sink);

} // namespace qv
