#include "qv_local_time_p.h"
#include "qv_ods_decoder_p.h"
#include "qv_text_p.h"
#include "qv_xml_document_p.h"

#include <pkg_spreadsheet/qv_spreadsheet_error.h>

#include <cstring>

namespace qv {

namespace {

bool isCell(const pugi::xml_node &node)
{
    return node.type() == pugi::node_element
        && (std::strcmp(node.name(), "table:table-cell") == 0
            || std::strcmp(node.name(), "table:covered-table-cell") == 0);
}

std::vector<pugi::xml_node> findCells(const pugi::xml_node &row)
{
    std::vector<pugi::xml_node> cells;
    for (pugi::xml_node child = row.first_child(); child; child = child.next_sibling()) {
        if (isCell(child))
            cells.push_back(child);
    }
    return cells;
}

std::string normalizeNewLine(std::string text)
{
    text::replaceAll(text, "\r\n", "\n");
    return text;
}

// The text of an element: its text nodes and, recursively, its child elements' texts. Walks
// without recursion, so that deep nesting cannot exhaust the stack; each piece is passed through
// the line-end rule once per level it crosses, which changes nothing after the first pass.
std::string readString(const pugi::xml_node &element)
{
    std::string out;
    pugi::xml_node current = element.first_child();
    while (current) {
        if (current.type() == pugi::node_pcdata)
            out += normalizeNewLine(current.value());
        if (current.type() == pugi::node_element && current.first_child()) {
            current = current.first_child();
            continue;
        }
        while (current && !current.next_sibling() && current != element)
            current = current.parent();
        if (!current || current == element)
            break;
        current = current.next_sibling();
    }
    return out;
}

std::string cellName(const pugi::xml_node &cell, const std::string &table)
{
    return "a cell of the table '" + table + "' (at byte " + std::to_string(cell.offset_debug())
        + " of 'content.xml')";
}

const char *required(const pugi::xml_node &node, const char *attribute, const std::string &where)
{
    const pugi::xml_attribute found = node.attribute(attribute);
    if (!found)
        throw SpreadsheetError(
            "The attribute '" + std::string(attribute) + "' is missing in " + where);
    return found.value();
}

CellValue readCell(const pugi::xml_node &cell, const std::string &table)
{
    const std::string_view type = cell.attribute("office:value-type").value();
    if (type == "float" || type == "percentage" || type == "currency") {
        const std::string_view raw = required(cell, "office:value", cellName(cell, table));
        CellValue number;
        if (const auto integer = text::parseInteger(raw))
            number = *integer;
        else if (const auto real = text::parseDouble(raw))
            number = *real;
        else
            throw SpreadsheetError("The value '" + std::string(raw) + "' of "
                + cellName(cell, table) + " is not a number");
        if (std::string_view(cell.attribute("table:formula").value()) == "of:=TRUE()"
            && cell.attribute("table:formula")) {
            if (const auto *integer = std::get_if<std::int64_t>(&number))
                return *integer == 1;
            return std::get<double>(number) == 1.0;
        }
        return number;
    }
    if (type == "boolean")
        return text::toLowerAscii(required(cell, "office:boolean-value", cellName(cell, table)))
            == "true";
    if (type == "date") {
        const std::string raw = required(cell, "office:date-value", cellName(cell, table));
        localtime::DateTime value;
        bool utc = false;
        if (!localtime::parseIsoDate(raw, value, utc))
            throw SpreadsheetError(
                "The date '" + raw + "' of " + cellName(cell, table) + " is not a date");
        return localtime::isoText(value, utc);
    }
    if (type == "time") {
        const std::string_view raw = required(cell, "office:time-value", cellName(cell, table));
        // From the third character up to, not including, the last one.
        std::vector<std::size_t> starts;
        for (std::size_t pos = 0; pos < raw.size();) {
            starts.push_back(pos);
            text::decodeAt(raw, pos);
        }
        if (starts.size() < 3)
            throw SpreadsheetError("The time '" + std::string(raw) + "' of " + cellName(cell, table)
                + " is too short");
        std::string time(raw.substr(starts[2], starts.back() - starts[2]));
        for (char &c : time) {
            if (c == 'H' || c == 'M' || c == '|')
                c = ':';
        }
        return time;
    }
    bool any = false;
    std::string joined;
    for (pugi::xml_node child = cell.child("text:p"); child; child = child.next_sibling("text:p")) {
        if (any)
            joined.push_back('\n');
        joined += readString(child);
        any = true;
    }
    if (!any)
        return std::monostate();
    return joined;
}

std::int64_t repeatCount(
    const pugi::xml_node &node, const char *attribute, const std::string &where)
{
    const pugi::xml_attribute found = node.attribute(attribute);
    if (!found)
        return 1;
    const auto count = text::parseInteger(found.value());
    if (!count)
        throw SpreadsheetError("The repeat count '" + std::string(found.value()) + "' of " + where
            + " is not an integer");
    return *count;
}

} // namespace

OdsDecoder::OdsDecoder(std::unique_ptr<ZipArchive> archive)
    : SpreadsheetDecoder(std::move(archive))
{
    _parseContent();
}

void OdsDecoder::_parseContent()
{
    std::string bytes = _archive->read("content.xml").value_or(std::string());
    pugi::xml_document document;
    xml::load(document, bytes, "content.xml");
    _parseStyles(document);
    for (const pugi::xml_node &table : xml::descendants(document, "table:table")) {
        const pugi::xml_attribute name = table.attribute("table:name");
        if (!name)
            throw SpreadsheetError("A table in 'content.xml' has no name (table:name)");
        _parseTable(table, std::string(text::trim(name.value())));
    }
}

void OdsDecoder::_parseStyles(const pugi::xml_node &document)
{
    _cellStylesByName.clear();
    for (const pugi::xml_node &style : xml::descendants(document, "style:style")) {
        const pugi::xml_attribute name = style.attribute("style:name");
        if (!name || !style.attribute("style:family"))
            throw SpreadsheetError(std::string("A style in 'content.xml' has no ")
                + (name ? "family (style:family)" : "name (style:name)"));
        const pugi::xml_node properties =
            xml::firstDescendant(style, "style:table-cell-properties");
        if (!properties)
            continue;
        const pugi::xml_attribute background = properties.attribute("fo:background-color");
        CellStyle entry = CellStyle::defaultStyle();
        if (background) {
            // "#" and six hexadecimal digits become an opaque colour. Anything else the format
            // allows ("transparent") or a malformed value shows no fill of its own, so it keeps
            // the default white rather than becoming a text that is no colour.
            const std::string_view value = background.value();
            const bool rgb = value.size() == 7 && value.front() == '#'
                && value.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string_view::npos;
            if (rgb) {
                std::string colour(value.substr(1));
                for (char &c : colour) {
                    if (c >= 'a' && c <= 'z')
                        c = static_cast<char>(c - 'a' + 'A');
                }
                entry = CellStyle("FF000000", "FF" + colour);
            }
        }
        _cellStylesByName.insert_or_assign(name.value(), std::move(entry));
    }
}

void OdsDecoder::_parseTable(const pugi::xml_node &element, const std::string &name)
{
    SpreadsheetTable &table = newTable(name);
    std::vector<pugi::xml_node> rows = xml::descendants(element, "table:table-row");
    // Trailing rows without any value are dropped before their repeats are written out.
    while (!rows.empty()) {
        bool hasValue = false;
        for (const pugi::xml_node &cell : findCells(rows.back())) {
            if (!std::holds_alternative<std::monostate>(readCell(cell, name))) {
                hasValue = true;
                break;
            }
        }
        if (hasValue)
            break;
        rows.pop_back();
    }
    for (const pugi::xml_node &row : rows)
        _parseRow(row, table, name);
    _normalizeTable(table, name);
}

void OdsDecoder::_parseRow(
    const pugi::xml_node &row, SpreadsheetTable &table, const std::string &name)
{
    std::vector<pugi::xml_node> cells = findCells(row);
    while (!cells.empty() && std::holds_alternative<std::monostate>(readCell(cells.back(), name)))
        cells.pop_back();

    // The row's values and styles, one entry per cell as written out.
    std::vector<CellValue> values;
    std::vector<const CellStyle *> styles;
    for (const pugi::xml_node &cell : cells) {
        CellValue value = readCell(cell, name);
        const std::int64_t count =
            repeatCount(cell, "table:number-columns-repeated", cellName(cell, name));
        const CellStyle *style = &CellStyle::defaultStyle();
        if (const pugi::xml_attribute styleName = cell.attribute("table:style-name")) {
            const auto found = _cellStylesByName.find(styleName.value());
            if (found != _cellStylesByName.end())
                style = &found->second;
        }
        if (count > 0) {
            chargeCells(static_cast<std::uint64_t>(count), [&] { return cellName(cell, name); });
            values.insert(values.end(), static_cast<std::size_t>(count), value);
            styles.insert(styles.end(), static_cast<std::size_t>(count), style);
        }
        _countFilledColumn(table, values.size(), !std::holds_alternative<std::monostate>(value));
    }

    const std::int64_t count =
        repeatCount(row, "table:number-rows-repeated", "a row of the table '" + name + "'");
    const bool empty = _isEmptyRow(values);
    if (count > 0) {
        // Each copy is written out in full, cells and row alike.
        const auto copies = static_cast<std::uint64_t>(count);
        chargeCells(copies, [&] { return "a row of the table '" + name + "'"; });
        if (!values.empty() && copies > limits::kMaxCells / values.size())
            refuseCells("a row of the table '" + name + "'");
        chargeCells(copies * values.size(), [&] { return "a row of the table '" + name + "'"; });
        SheetCells &sheetCells = *table.cells;
        for (const CellValue &value : values) {
            if (std::holds_alternative<std::monostate>(value))
                sheetCells.addEmpty(1);
            else
                sheetCells.addText(cellText(value));
        }
        for (const CellStyle *style : styles)
            sheetCells.addStyle(paletteEntryOf(table, style));
        sheetCells.endRow();
        sheetCells.repeatLastRow(static_cast<std::size_t>(copies - 1));
    }
    _countFilledRow(table, !empty);
}

} // namespace qv
