#pragma once

#include "qv_spreadsheet_decoder_p.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qv {

class XmlScanner;

// How a number cell of one cell format is shown, decided once per cell format.
enum class NumberDisplay { Number, WholeOrFraction, Text, Date, Time };

// Reads an Office Open XML spreadsheet (xlsx, xlsm): one table per worksheet with its values and
// the background colour of each cell. Worksheets are read in pieces as they inflate; the small
// parts (relationships, workbook, styles, shared strings) as whole documents.
class XlsxDecoder : public SpreadsheetDecoder
{
public:
    // Decodes every table; throws SpreadsheetError naming the part, sheet and cell that failed.
    explicit XlsxDecoder(std::unique_ptr<ZipArchive> archive);

    ~XlsxDecoder() override;

private:
    class SharedStringsLoad;

    void _parseRelations();
    void _parseStyles();
    // Reads the shared strings (the part at path) through the archive given; a load hears of
    // them as they come.
    void _parseSharedStrings(ZipArchive &archive, const std::string &path, SharedStringsLoad *load);
    void _parseContent();
    void _parseTable(const std::string &name, const std::string &target);

    NumberDisplay numberDisplay(std::int64_t styleIndex) const;

    std::vector<std::int64_t> _numFormats;
    std::map<std::int64_t, std::string> _customNumFormats;
    std::shared_ptr<TextPool> _sharedStrings = std::make_shared<TextPool>();
    std::unordered_map<std::string, std::string> _worksheetTargets;
    std::vector<std::string> _indexedColors;
    std::vector<std::string> _fillBackgrounds;
    std::vector<std::unique_ptr<CellStyle>> _cellStyleDefinitions;
    std::optional<std::string> _stylesTarget;
    std::optional<std::string> _sharedStringsTarget;
    // The number display of each cell format, parallel to _numFormats.
    std::vector<NumberDisplay> m_displays;
    // The shared strings being read on a thread of their own while the worksheets decode; last,
    // so that its thread ends before the members it fills go.
    std::unique_ptr<SharedStringsLoad> m_sharedStringsLoad;
};

// [column, row] of a cell reference, both from 1; throws SpreadsheetError without a row number.
std::pair<std::int64_t, std::int64_t> cellCoordsFromCellId(std::string_view reference);
// The text a number cell of the general format shows: the integer, or the shortest form of the
// double the text reads as (in scratch or a view of raw); nullopt when raw is no number.
std::optional<std::string_view> numberCellText(std::string_view raw, std::string &scratch);
// Column letters to the column number: A is 1, Z 26, AA 27, XFD 16384; saturates far beyond.
std::int64_t lettersToNumeric(std::string_view letters);

} // namespace qv
