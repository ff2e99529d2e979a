/*
 * Turns the workbook's styles part into lookup tables and answers which display a cell format
 * gives to numbers. Number format ids, custom codes and colours are read first, because the fill
 * backgrounds resolve palette indices and the cell styles then resolve fill ids against both. A
 * last pass combines each format's id with its custom code into one NumberDisplay, so that
 * numberDisplay() is a plain array read by style index. The tables are appended to, so a second
 * parse on the same decoder would add to the first one's entries.
 */
#include "qv_text_p.h"
#include "qv_xlsx_cell_rules_p.h"
#include "qv_xlsx_decoder_p.h"

#include <pkg_spreadsheet/qv_spreadsheet_error.h>

namespace qv {

namespace {

// The default indexed colour palette of SpreadsheetML, indices 0 to 63.
const char *const kDefaultPalette[64] = {
    "FF000000",
    "FFFFFFFF",
    "FFFF0000",
    "FF00FF00",
    "FF0000FF",
    "FFFFFF00",
    "FFFF00FF",
    "FF00FFFF",
    "FF000000",
    "FFFFFFFF",
    "FFFF0000",
    "FF00FF00",
    "FF0000FF",
    "FFFFFF00",
    "FFFF00FF",
    "FF00FFFF",
    "FF800000",
    "FF008000",
    "FF000080",
    "FF808000",
    "FF800080",
    "FF008080",
    "FFC0C0C0",
    "FF808080",
    "FF9999FF",
    "FF993366",
    "FFFFFFCC",
    "FFCCFFFF",
    "FF660066",
    "FFFF8080",
    "FF0066CC",
    "FFCCCCFF",
    "FF000080",
    "FFFF00FF",
    "FFFFFF00",
    "FF00FFFF",
    "FF800080",
    "FF800000",
    "FF008080",
    "FF0000FF",
    "FF00CCFF",
    "FFCCFFFF",
    "FFCCFFCC",
    "FFFFFF99",
    "FF99CCFF",
    "FFFF99CC",
    "FFCC99FF",
    "FFFFCC99",
    "FF3366FF",
    "FF33CCCC",
    "FF99CC00",
    "FFFFCC00",
    "FFFF9900",
    "FFFF6600",
    "FF666699",
    "FF969696",
    "FF003366",
    "FF339966",
    "FF003300",
    "FF333300",
    "FF993300",
    "FF993366",
    "FF333399",
    "FF333333",
};

// Matches exactly "hh:mm:ss", in lower case; "h:mm:ss" and "hh:mm" fail. The length is tested
// first, which keeps the indexing in range.
bool isTimeCode(const std::string &code)
{
    return code.size() == 8 && code[0] == 'h' && code[1] == 'h' && code[2] == ':' && code[3] == 'm'
        && code[4] == 'm' && code[5] == ':' && code[6] == 's' && code[7] == 's';
}

// Judges by the id alone. An id outside the date and time ranges gives Number, so for a custom id
// such as 164 only its format code can lead to another display.
NumberDisplay displayById(std::int64_t id)
{
    if ((id >= 14 && id <= 17) || id == 22) {
        return NumberDisplay::Date;
    }
    if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47)) {
        return NumberDisplay::Time;
    }
    return NumberDisplay::Number;
}

} // namespace

// The styles part, parsed once for the number formats, the palette, the pattern fills and the
// cell style definitions, in that order.
void XlsxDecoder::_parseStyles()
{
    pugi::xml_document document;
    const std::string path = "xl/" + _stylesTarget.value_or("null");
    const auto bytes = xlsx::readPart(*_archive, path, document);

    // Without the part the format tables stay empty and only the default palette is filled in
    // below.
    if (bytes) {
        // Number format of each cell format.
        const pugi::xml_node cellXfs = xml::firstDescendant(document, "cellXfs");
        if (!cellXfs) {
            throw SpreadsheetError("The styles part '" + path + "' has no cellXfs");
        }
        for (const pugi::xml_node &xf : xml::children(cellXfs, "xf")) {
            const pugi::xml_attribute id = xf.attribute("numFmtId");
            // A format without numFmtId still gets an entry, 0, since the position in this list is
            // the style index.
            _numFormats.push_back(id ? xlsx::integerOrFail(
                                      id.value(), "The numFmtId of a cell format in '" + path + "'")
                                     : 0);
        }
        // Custom number formats.
        const pugi::xml_node numFmts = xml::firstDescendant(document, "numFmts");
        if (numFmts) {
            for (const pugi::xml_node &numFmt : xml::children(numFmts, "numFmt")) {
                const pugi::xml_attribute id = numFmt.attribute("numFmtId");
                // Without an id no cell format could refer to the entry.
                if (!id) {
                    continue;
                }
                // When an id is repeated, the last code wins.
                _customNumFormats[xlsx::integerOrFail(
                    id.value(), "The numFmtId of a number format in '" + path + "'")] =
                    xlsx::textOrNull(numFmt.attribute("formatCode"));
            }
        }
        // Indexed colour palette.
        const pugi::xml_node indexedColors = xml::firstDescendant(document, "indexedColors");
        if (indexedColors) {
            for (const pugi::xml_node &rgbColor : xml::children(indexedColors, "rgbColor")) {
                // A colour without rgb still takes a place, so the indices of those after it do
                // not shift.
                _indexedColors.push_back(xlsx::textOrNull(rgbColor.attribute("rgb")));
            }
        }
    }
    // Runs with or without a styles part, so the palette has at least 64 entries from here on. A
    // list of 64 or more colours is used alone; a shorter one follows the defaults, so its first
    // colour has index 64.
    if (_indexedColors.size() < 64) {
        std::vector<std::string> palette(std::begin(kDefaultPalette), std::end(kDefaultPalette));
        if (!_indexedColors.empty()) {
            palette.insert(palette.end(), _indexedColors.begin(), _indexedColors.end());
        }
        _indexedColors = std::move(palette);
    }

    if (bytes) {
        // Background entries of the pattern fills.
        for (const pugi::xml_node &patternFill : xml::descendants(document, "patternFill")) {
            // A fill without children is entered by its pattern type, so this list can hold words
            // such as "none" as well as colours; the cell styles below sort that out.
            if (!patternFill.first_child()) {
                _fillBackgrounds.push_back(xlsx::textOrNull(patternFill.attribute("patternType")));
                continue;
            }
            for (const pugi::xml_node &bgColor : xml::children(patternFill, "bgColor")) {
                const std::string rgb = xlsx::textOrNull(bgColor.attribute("rgb"));
                const std::string indexed = xlsx::textOrNull(bgColor.attribute("indexed"));
                // An rgb value wins over indexed, which is looked up only when rgb is missing.
                if (rgb != "null" || indexed == "null") {
                    _fillBackgrounds.push_back(rgb);
                    continue;
                }
                // With the default palette alone, "10" becomes "FFFF0000", while "64" is out of
                // range and stays as the text "64", which later turns into white.
                const auto index = text::parseInteger(indexed);
                if (index && *index >= 0
                    && static_cast<std::uint64_t>(*index) < _indexedColors.size()) {
                    _fillBackgrounds.push_back(_indexedColors[static_cast<std::size_t>(*index)]);
                } else {
                    _fillBackgrounds.push_back(indexed);
                }
            }
        }
        // One cell style per cell format, when the part has cell style formats.
        if (xml::firstDescendant(document, "cellStyleXfs")) {
            // Needs no check: a part without cellXfs was refused above.
            const pugi::xml_node cellXfs = xml::firstDescendant(document, "cellXfs");
            for (const pugi::xml_node &xf : xml::children(cellXfs, "xf")) {
                std::int64_t fill = 0;
                if (const pugi::xml_attribute fillId = xf.attribute("fillId")) {
                    const std::string_view trimmed = text::trim(fillId.value());
                    if (const auto number = text::parseInteger(trimmed)) {
                        fill = *number;
                    } else {
                        // Text that is no integer counts as a boolean: "true" in any case gives 1,
                        // anything else 0, the same as a missing fillId.
                        fill = text::toLowerAscii(trimmed) == "true" ? 1 : 0;
                    }
                }
                // Tested before the cast to unsigned, which would turn -1 into a huge index and
                // end silently in white.
                if (fill < 0) {
                    throw SpreadsheetError("The fillId '"
                        + std::string(xf.attribute("fillId").value()) + "' of a cell format in '"
                        + path + "' is negative");
                }
                const auto index = static_cast<std::uint64_t>(fill);
                // Tries the fill backgrounds, then the palette, then white. With 3 backgrounds and
                // the default palette, fillId 2 takes the last background, 5 the palette's
                // "FFFFFF00" and 70 white.
                std::string background = index < _fillBackgrounds.size()
                    ? _fillBackgrounds[static_cast<std::size_t>(index)]
                    : index < _indexedColors.size()
                    ? _indexedColors[static_cast<std::size_t>(index)]
                    : std::string("FFFFFFFF");
                // What is left here as "none", empty or a bare unresolved index is no colour, so
                // white replaces it.
                if (background == "none" || background.empty() || text::isInteger(background)) {
                    background = "FFFFFFFF";
                }
                _cellStyleDefinitions.push_back(
                    std::make_unique<CellStyle>("FF000000", std::move(background)));
            }
        }
    }

    // How each cell format shows a number, decided once here rather than for every cell.
    m_displays.reserve(_numFormats.size());
    for (const std::int64_t id : _numFormats) {
        NumberDisplay display = displayById(id);
        const auto custom = _customNumFormats.find(id);
        // A recognised custom code overrides the display found by id, and any other code leaves
        // it: id 14 redefined as "0.0" becomes WholeOrFraction, but redefined as "yyyy" it stays
        // Date.
        if (custom != _customNumFormats.end()) {
            const std::string &code = custom->second;
            if (code == "General") {
                display = NumberDisplay::Number;
            } else if (code == "0.0") {
                display = NumberDisplay::WholeOrFraction;
            } else if (code == "@") {
                display = NumberDisplay::Text;
            } else if (code == "dd/mm/yy" || code == "dd/mm/yyyy") {
                display = NumberDisplay::Date;
            } else if (isTimeCode(code)) {
                // The "#0" test matters only for ids that would otherwise show a date or time: id
                // 14 with "#0.00" becomes Number.
                display = NumberDisplay::Time;
            } else if (code.find("#0") != std::string::npos) {
                display = NumberDisplay::Number;
            }
        }
        m_displays.push_back(display);
    }
}

NumberDisplay XlsxDecoder::numberDisplay(std::int64_t styleIndex) const
{
    // The index is not range-checked: styleIndex must be from 0 to below the number of cell
    // formats, and the styles must have been parsed.
    return m_displays[static_cast<std::size_t>(styleIndex)];
}

} // namespace qv
