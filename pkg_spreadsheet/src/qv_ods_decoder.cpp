#include "qv_local_time_p.h"
#include "qv_ods_decoder_p.h"
#include "qv_text_p.h"
#include "qv_xml_scanner_p.h"

#include <pkg_spreadsheet/qv_spreadsheet_error.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

namespace qv {

namespace {

const std::string kPart = "content.xml";

std::string cellName(std::uint64_t offset, const std::string &table)
{
    // The offset of the element's name, after its '<'.
    return "a cell of the table '" + table + "' (at byte " + std::to_string(offset + 1)
        + " of 'content.xml')";
}

std::string columnLetters(std::uint64_t column)
{
    std::string letters;
    for (std::uint64_t c = column; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
    return letters;
}

// The attributes of a cell that its value, repeat and style come from.
struct CellAttributes
{
    std::optional<std::string_view> type;
    std::optional<std::string_view> value;
    std::optional<std::string_view> formula;
    std::optional<std::string_view> booleanValue;
    std::optional<std::string_view> dateValue;
    std::optional<std::string_view> timeValue;
    std::optional<std::string_view> repeat;
    std::optional<std::string_view> styleName;
};

std::string_view required(const std::optional<std::string_view> &value, const char *attribute,
    std::uint64_t offset, const std::string &table)
{
    if (!value)
        throw SpreadsheetError("The attribute '" + std::string(attribute) + "' is missing in "
            + cellName(offset, table));
    return *value;
}

bool isTextType(std::string_view type)
{
    return type != "float" && type != "percentage" && type != "currency" && type != "boolean"
        && type != "date" && type != "time";
}

// The value of a cell whose value type is not a text's, from its attributes alone.
CellValue typedValue(const CellAttributes &cell, std::uint64_t offset, const std::string &table)
{
    const std::string_view type = cell.type.value_or(std::string_view());
    if (type == "float" || type == "percentage" || type == "currency") {
        const std::string_view raw = required(cell.value, "office:value", offset, table);
        CellValue number;
        if (const auto integer = text::parseInteger(raw))
            number = *integer;
        else if (const auto real = text::parseDouble(raw))
            number = *real;
        else
            throw SpreadsheetError("The value '" + std::string(raw) + "' of "
                + cellName(offset, table) + " is not a number");
        if (cell.formula && *cell.formula == "of:=TRUE()") {
            if (const auto *integer = std::get_if<std::int64_t>(&number))
                return *integer == 1;
            return std::get<double>(number) == 1.0;
        }
        return number;
    }
    if (type == "boolean")
        return text::toLowerAscii(
                   required(cell.booleanValue, "office:boolean-value", offset, table))
            == "true";
    if (type == "date") {
        const std::string raw(required(cell.dateValue, "office:date-value", offset, table));
        localtime::DateTime value;
        bool utc = false;
        if (!localtime::parseIsoDate(raw, value, utc))
            throw SpreadsheetError(
                "The date '" + raw + "' of " + cellName(offset, table) + " is not a date");
        return localtime::isoText(value, utc);
    }
    // A time: from the third character up to, not including, the last one.
    const std::string_view raw = required(cell.timeValue, "office:time-value", offset, table);
    std::vector<std::size_t> starts;
    for (std::size_t pos = 0; pos < raw.size();) {
        starts.push_back(pos);
        text::decodeAt(raw, pos);
    }
    if (starts.size() < 3)
        throw SpreadsheetError(
            "The time '" + std::string(raw) + "' of " + cellName(offset, table) + " is too short");
    std::string time(raw.substr(starts[2], starts.back() - starts[2]));
    for (char &c : time) {
        if (c == 'H' || c == 'M' || c == '|')
            c = ':';
    }
    return time;
}

// The colour of a style's cell properties: "#" and six hexadecimal digits become an opaque
// colour. Anything else the format allows ("transparent") or a malformed value shows no fill of
// its own, so it keeps the default white rather than becoming a text that is no colour.
CellStyle cellPropertiesStyle(std::optional<std::string_view> background)
{
    if (!background)
        return CellStyle::defaultStyle();
    const std::string_view value = *background;
    const bool rgb = value.size() == 7 && value.front() == '#'
        && value.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string_view::npos;
    if (!rgb)
        return CellStyle::defaultStyle();
    std::string colour(value.substr(1));
    for (char &c : colour) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return CellStyle("FF000000", "FF" + colour);
}

// A repeat count: 1 when the attribute is absent, nullopt when it is not an integer.
std::optional<std::int64_t> repeatCount(const std::optional<std::string_view> &attribute)
{
    if (!attribute)
        return 1;
    return text::parseInteger(*attribute);
}

std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b)
{
    return a > std::numeric_limits<std::uint64_t>::max() - b
        ? std::numeric_limits<std::uint64_t>::max()
        : a + b;
}

} // namespace

// One pass over "content.xml" as it inflates. Elements are matched by their qualified names as
// written. Styles are "style:style" elements anywhere; tables "table:table" elements anywhere;
// the rows of a table every "table:table-row" below it; the cells of a row its direct
// "table:table-cell" and "table:covered-table-cell" children; the paragraphs of a cell its direct
// "text:p" children, whose text is every text node below them.
class OdsDecoder::ContentPass
{
public:
    ContentPass(OdsDecoder &decoder, Pass pass, ZipArchive::Reader &stream)
        : m_decoder(decoder)
        , m_pass(pass)
        , m_scanner([&stream](char *buffer, std::size_t size) { return stream.read(buffer, size); },
              kPart)
    {
        m_scanner.setLongTextHandler([this] {
            if (!m_cells.empty())
                refuseLongText(m_cells.back().run.offset);
        });
    }

    // False when a style came after a table had begun (StylesAndTables only).
    bool run()
    {
        for (;;) {
            // A cell of the usual form, <table:table-cell ATTRS><text:p>TEXT</text:p>...
            // </table:table-cell> or <table:table-cell ATTRS/>, is taken whole.
            if (!m_rows.empty() && m_cells.empty() && m_scanner.depth() == m_rows.back().depth
                && isCellStart(m_scanner.leafBytes()) && m_scanner.tryLeafElement()) {
                leafCell();
                continue;
            }
            const XmlScanner::Event event = m_scanner.next();
            switch (event) {
            case XmlScanner::Event::End:
                return true;
            case XmlScanner::Event::StartElement:
                if (!startElement())
                    return false;
                break;
            case XmlScanner::Event::EndElement:
                endElement();
                break;
            case XmlScanner::Event::Text:
                if (!m_cells.empty() && m_cells.back().paragraphDepth != 0) {
                    OpenCell &cell = m_cells.back();
                    cell.text += m_scanner.text();
                    if (cell.text.size() > 4 * limits::kMaxCellTextCharacters)
                        refuseLongText(cell.run.offset);
                }
                break;
            default:
                break;
            }
        }
    }

private:
    // A style being read: its entry is decided by its first cell properties.
    struct OpenStyle
    {
        std::size_t depth;
        std::size_t entry; // in m_styleEntries
    };

    struct StyleEntry
    {
        std::string name;
        std::optional<CellStyle> style; // none without cell properties
    };

    struct OpenTable
    {
        std::string name;
        std::size_t depth = 0;
        // Rows without a value met since the last row with one, written out only when another
        // row with a value follows: the rows at the end of a table, however often repeated,
        // cost nothing.
        std::uint64_t emptyRows = 0;
        std::string emptyRowsError; // the first of them whose repeat count is not an integer
        std::uint64_t rowsWritten = 0;
    };

    // Cells of a row alike in a run: one cell element, or empty cells of one style side by side.
    // A text stands in the rows' texts (m_rowTexts), any other value in value.
    struct Run
    {
        CellValue value;
        bool text = false;
        std::size_t textStart = 0;
        std::size_t textSize = 0;
        const CellStyle *style = nullptr;
        std::int64_t count = 0;
        bool countValid = true;
        std::uint64_t offset = 0;
        std::string countText; // when not valid

        bool hasValue() const { return text || !std::holds_alternative<std::monostate>(value); }
    };

    struct OpenRow
    {
        std::size_t depth;
        std::uint64_t offset;
        std::vector<Run> runs;
        std::size_t kept = 0; // runs up to and including the last that has a value
        std::uint64_t columns = 0; // cells so far, for naming the open cell
        std::optional<std::int64_t> repeat;
        std::string repeatText;
    };

    // A cell read node by node.
    struct OpenCell
    {
        std::size_t depth = 0;
        bool textType = false;
        Run run;
        std::size_t paragraphDepth = 0; // of the open paragraph, 0 outside one
        bool anyParagraph = false;
        std::string text;
    };

    // Whether the bytes start a cell element.
    static bool isCellStart(std::string_view bytes)
    {
        for (const std::string_view name : { std::string_view("<table:table-cell"),
                 std::string_view("<table:covered-table-cell") }) {
            if (bytes.size() > name.size() && bytes.starts_with(name)) {
                const char next = bytes[name.size()];
                return next == ' ' || next == '>' || next == '/' || next == '\t' || next == '\n'
                    || next == '\r';
            }
        }
        return false;
    }

    // A cell taken whole: its paragraphs are the children named text:p.
    void leafCell()
    {
        bool textType = false;
        Run run = cellRun(cellAttributes(), m_scanner.offset(), textType);
        if (textType) {
            for (std::size_t i = 0; i < m_scanner.childCount(); ++i) {
                if (m_scanner.childName(i) != "text:p")
                    continue;
                if (!run.text) {
                    run.text = true;
                    run.textStart = m_rowTexts.size();
                } else {
                    m_rowTexts.push_back('\n');
                }
                m_rowTexts += m_scanner.childText(i);
                if (m_rowTexts.size() - run.textStart > 4 * limits::kMaxCellTextCharacters)
                    refuseLongText(run.offset);
            }
            if (run.text)
                keepText(run);
        }
        addRun(std::move(run));
    }

    // Ends a text run whose bytes stand at the end of the rows' texts.
    void keepText(Run &run)
    {
        run.textSize = m_rowTexts.size() - run.textStart;
        if (text::longerThan(
                std::string_view(m_rowTexts).substr(run.textStart), limits::kMaxCellTextCharacters))
            refuseLongText(run.offset);
    }

    bool readsStyles() const { return m_pass != Pass::Tables; }

    bool readsTables() const { return m_pass != Pass::Styles; }

    bool startElement()
    {
        const std::string_view name = m_scanner.name();
        const std::size_t depth = m_scanner.depth();
        if (name == "style:style") {
            if (!readsStyles())
                return true;
            if (m_pass == Pass::StylesAndTables && m_tableSeen)
                return false;
            startStyle(depth);
        } else if (name == "style:table-cell-properties") {
            if (readsStyles())
                cellProperties();
        } else if (name == "table:table") {
            if (!readsTables())
                return true;
            if (m_pass == Pass::StylesAndTables && !m_openStyles.empty())
                return false;
            startTable(depth);
        } else if (name == "table:table-row") {
            if (!m_tables.empty())
                startRow(depth);
        } else if (name == "table:table-cell" || name == "table:covered-table-cell") {
            if (!m_rows.empty() && m_rows.back().depth + 1 == depth)
                startCell(depth);
        } else if (name == "text:p") {
            if (!m_cells.empty() && m_cells.back().depth + 1 == depth) {
                OpenCell &cell = m_cells.back();
                if (cell.paragraphDepth == 0) {
                    if (cell.anyParagraph)
                        cell.text.push_back('\n');
                    cell.anyParagraph = true;
                    cell.paragraphDepth = depth;
                }
            }
        }
        return true;
    }

    void endElement()
    {
        // The depth of the element that ends is one more than the depth after it.
        const std::size_t depth = m_scanner.depth() + 1;
        if (!m_cells.empty() && m_cells.back().paragraphDepth == depth) {
            m_cells.back().paragraphDepth = 0;
        } else if (!m_cells.empty() && m_cells.back().depth == depth) {
            endCell();
        } else if (!m_rows.empty() && m_rows.back().depth == depth) {
            endRow();
        } else if (!m_tables.empty() && m_tables.back().depth == depth) {
            endTable();
        } else if (!m_openStyles.empty() && m_openStyles.back().depth == depth) {
            m_openStyles.pop_back();
            if (m_openStyles.empty())
                enterStyles();
        }
    }

    void startStyle(std::size_t depth)
    {
        const auto name = m_scanner.attribute("style:name");
        if (!name || !m_scanner.attribute("style:family"))
            throw SpreadsheetError(std::string("A style in 'content.xml' has no ")
                + (name ? "family (style:family)" : "name (style:name)"));
        m_styleEntries.push_back({ std::string(*name), std::nullopt });
        m_openStyles.push_back({ depth, m_styleEntries.size() - 1 });
    }

    // The first cell properties below a style decide its entry, for each open style.
    void cellProperties()
    {
        for (const OpenStyle &open : m_openStyles) {
            StyleEntry &entry = m_styleEntries[open.entry];
            if (!entry.style)
                entry.style = cellPropertiesStyle(m_scanner.attribute("fo:background-color"));
        }
    }

    // Once the outermost open style ends, its entries and those of the styles inside it take
    // effect in the order in which the styles began; a later one of a name replaces an earlier.
    void enterStyles()
    {
        for (StyleEntry &entry : m_styleEntries) {
            if (entry.style)
                m_decoder._cellStylesByName.insert_or_assign(
                    std::move(entry.name), std::move(*entry.style));
        }
        m_styleEntries.clear();
    }

    void startTable(std::size_t depth)
    {
        const auto name = m_scanner.attribute("table:name");
        if (!name)
            throw SpreadsheetError("A table in 'content.xml' has no name (table:name)");
        m_tableSeen = true;
        OpenTable table;
        table.name = std::string(text::trim(*name));
        table.depth = depth;
        m_decoder.newTable(table.name);
        m_tables.push_back(std::move(table));
    }

    void endTable()
    {
        const OpenTable &open = m_tables.back();
        m_decoder._normalizeTable(*m_decoder._tables.find(open.name), open.name);
        m_tables.pop_back();
    }

    void startRow(std::size_t depth)
    {
        if (m_rows.empty())
            m_rowTexts.clear();
        OpenRow row;
        row.depth = depth;
        row.offset = m_scanner.offset();
        const auto repeat = m_scanner.attribute("table:number-rows-repeated");
        row.repeat = repeatCount(repeat);
        if (!row.repeat)
            row.repeatText = std::string(*repeat);
        m_rows.push_back(std::move(row));
    }

    // The attributes of the current element that a cell's value, repeat and style come from.
    CellAttributes cellAttributes()
    {
        CellAttributes attributes;
        for (std::size_t i = 0; i < m_scanner.attributeCount(); ++i) {
            // Told apart by their lengths first: a cell has a few attributes of many kinds.
            const std::string_view name = m_scanner.attributeName(i);
            std::optional<std::string_view> *slot = nullptr;
            switch (name.size()) {
            case 12:
                slot = name == "office:value" ? &attributes.value : nullptr;
                break;
            case 13:
                slot = name == "table:formula" ? &attributes.formula : nullptr;
                break;
            case 16:
                slot = name == "table:style-name" ? &attributes.styleName : nullptr;
                break;
            case 17:
                slot = name == "office:value-type" ? &attributes.type
                    : name == "office:date-value"  ? &attributes.dateValue
                    : name == "office:time-value"  ? &attributes.timeValue
                                                   : nullptr;
                break;
            case 20:
                slot = name == "office:boolean-value" ? &attributes.booleanValue : nullptr;
                break;
            case 29:
                slot = name == "table:number-columns-repeated" ? &attributes.repeat : nullptr;
                break;
            default:
                break;
            }
            if (slot)
                *slot = m_scanner.attributeValue(i);
        }
        return attributes;
    }

    // A cell's run without its text, from its attributes: its value when it is not a text's.
    Run cellRun(const CellAttributes &attributes, std::uint64_t offset, bool &textType)
    {
        Run run;
        run.offset = offset;
        textType = isTextType(attributes.type.value_or(std::string_view()));
        if (!textType)
            run.value = typedValue(attributes, offset, m_tables.back().name);
        const auto repeat = repeatCount(attributes.repeat);
        run.countValid = repeat.has_value();
        if (repeat)
            run.count = *repeat;
        else
            run.countText = std::string(*attributes.repeat);
        run.style =
            attributes.styleName ? styleNamed(*attributes.styleName) : &CellStyle::defaultStyle();
        return run;
    }

    void startCell(std::size_t depth)
    {
        OpenCell cell;
        cell.depth = depth;
        cell.run = cellRun(cellAttributes(), m_scanner.offset(), cell.textType);
        m_cells.push_back(std::move(cell));
    }

    // The style of the name, or the default one; the last name looked up is remembered, as
    // neighbouring cells often share their style.
    const CellStyle *styleNamed(std::string_view name)
    {
        if (m_lastStyle && name == m_lastStyleName)
            return m_lastStyle;
        m_lastStyleName.assign(name);
        const auto found = m_decoder._cellStylesByName.find(m_lastStyleName);
        m_lastStyle = found != m_decoder._cellStylesByName.end() ? &found->second
                                                                 : &CellStyle::defaultStyle();
        return m_lastStyle;
    }

    void endCell()
    {
        OpenCell &cell = m_cells.back();
        if (cell.textType && cell.anyParagraph) {
            cell.run.text = true;
            cell.run.textStart = m_rowTexts.size();
            m_rowTexts += cell.text;
            keepText(cell.run);
        }
        Run run = std::move(cell.run);
        m_cells.pop_back();
        addRun(std::move(run));
    }

    void addRun(Run &&run)
    {
        OpenRow &row = m_rows.back();
        const bool hasValue = run.hasValue();
        if (run.countValid && run.count > 0)
            row.columns = saturatingAdd(row.columns, static_cast<std::uint64_t>(run.count));
        else if (!run.countValid)
            row.columns = saturatingAdd(row.columns, 1);
        // Empty cells of one style after the last value so far are one run: a row may end in
        // thousands of them.
        if (!hasValue && run.countValid && row.runs.size() > row.kept) {
            Run &last = row.runs.back();
            if (last.countValid && last.style == run.style && last.count >= 0 && run.count >= 0
                && last.count <= std::numeric_limits<std::int64_t>::max() - run.count) {
                last.count += run.count;
                return;
            }
        }
        row.runs.push_back(std::move(run));
        if (hasValue)
            row.kept = row.runs.size();
    }

    void endRow()
    {
        OpenRow &row = m_rows.back();
        for (OpenTable &table : m_tables) {
            if (row.kept == 0) {
                // A row without any value: written out only if a row with one follows.
                if (!row.repeat) {
                    if (table.emptyRowsError.empty())
                        table.emptyRowsError = repeatError(row.repeatText, table.name);
                } else if (*row.repeat > 0) {
                    table.emptyRows =
                        saturatingAdd(table.emptyRows, static_cast<std::uint64_t>(*row.repeat));
                }
            } else {
                writeRow(table, row);
            }
        }
        m_rows.pop_back();
    }

    static std::string repeatError(const std::string &text, const std::string &table)
    {
        return "The repeat count '" + text + "' of a row of the table '" + table
            + "' is not an integer";
    }

    void writeRow(OpenTable &open, const OpenRow &row)
    {
        SpreadsheetTable &table = *m_decoder._tables.find(open.name);
        SheetCells &cells = *table.cells;
        const std::string rowName = "a row of the table '" + open.name + "'";
        if (!open.emptyRowsError.empty())
            throw SpreadsheetError(open.emptyRowsError);
        if (open.emptyRows > 0) {
            m_decoder.chargeCells(open.emptyRows, [&] { return rowName; });
            cells.insertEmptyRows(static_cast<std::size_t>(open.emptyRows));
            open.rowsWritten += open.emptyRows;
            open.emptyRows = 0;
        }

        // The cells up to the last value; the empty ones after it are dropped with their colours.
        std::uint64_t length = 0;
        bool rowHasValue = false;
        for (std::size_t i = 0; i < row.kept; ++i) {
            const Run &run = row.runs[i];
            if (!run.countValid)
                throw SpreadsheetError("The repeat count '" + run.countText + "' of "
                    + cellName(run.offset, open.name) + " is not an integer");
            const bool hasValue = run.hasValue();
            if (run.count > 0) {
                m_decoder.chargeCells(static_cast<std::uint64_t>(run.count),
                    [&] { return cellName(run.offset, open.name); });
                length += static_cast<std::uint64_t>(run.count);
                rowHasValue = rowHasValue || hasValue;
            }
            _countFilledColumn(table, static_cast<std::size_t>(length), hasValue);
        }
        if (!row.repeat)
            throw SpreadsheetError(repeatError(row.repeatText, open.name));
        if (*row.repeat > 0) {
            // Each copy is written out in full, cells and row alike.
            const auto copies = static_cast<std::uint64_t>(*row.repeat);
            m_decoder.chargeCells(copies, [&] { return rowName; });
            if (length > 0 && copies > limits::kMaxCells / length)
                refuseCells(rowName);
            m_decoder.chargeCells(copies * length, [&] { return rowName; });
            const CellStyle *lastStyle = nullptr;
            std::uint32_t lastEntry = 0;
            for (std::size_t i = 0; i < row.kept; ++i) {
                const Run &run = row.runs[i];
                if (run.count <= 0)
                    continue;
                const auto count = static_cast<std::size_t>(run.count);
                if (run.text) {
                    const std::string_view shown =
                        std::string_view(m_rowTexts).substr(run.textStart, run.textSize);
                    for (std::size_t k = 0; k < count; ++k)
                        cells.addText(shown);
                } else if (std::holds_alternative<std::monostate>(run.value)) {
                    cells.addEmpty(count);
                } else {
                    const std::string shown = cellText(run.value);
                    for (std::size_t k = 0; k < count; ++k)
                        cells.addText(shown);
                }
                if (run.style != lastStyle) {
                    lastStyle = run.style;
                    lastEntry = paletteEntryOf(table, run.style);
                }
                cells.addStyle(lastEntry, count);
            }
            cells.endRow();
            cells.repeatLastRow(static_cast<std::size_t>(copies - 1));
            open.rowsWritten += copies;
        }
        _countFilledRow(table, rowHasValue);
    }

    // The text of the row's next cell, at offset, is beyond the bound: refused, naming the cell.
    [[noreturn]] void refuseLongText(std::uint64_t offset) const
    {
        const OpenTable &table = m_tables.back();
        const OpenRow &row = m_rows.back();
        const std::uint64_t rowNumber = table.rowsWritten + table.emptyRows + 1;
        throw SpreadsheetError("The text of the cell '" + columnLetters(row.columns + 1)
            + std::to_string(rowNumber) + "' of the table '" + table.name + "' (at byte "
            + std::to_string(offset + 1) + " of 'content.xml') is longer than "
            + std::to_string(limits::kMaxCellTextCharacters)
            + " characters; it is refused as unsafe");
    }

    OdsDecoder &m_decoder;
    Pass m_pass;
    XmlScanner m_scanner;
    std::vector<OpenStyle> m_openStyles;
    std::vector<StyleEntry> m_styleEntries;
    std::vector<OpenTable> m_tables;
    bool m_tableSeen = false;
    std::vector<OpenRow> m_rows;
    std::vector<OpenCell> m_cells;
    // The texts of the open rows' cells, back to back.
    std::string m_rowTexts;
    std::string m_lastStyleName;
    const CellStyle *m_lastStyle = nullptr;
};

OdsDecoder::OdsDecoder(std::unique_ptr<ZipArchive> archive)
    : SpreadsheetDecoder(std::move(archive))
{
    if (!_parseContent(Pass::StylesAndTables)) {
        resetTables();
        _cellStylesByName.clear();
        _parseContent(Pass::Styles);
        _parseContent(Pass::Tables);
    }
}

bool OdsDecoder::_parseContent(Pass pass)
{
    auto stream = _archive->openAhead(kPart, limits::kMaxStreamedPartBytes);
    if (!stream)
        throw SpreadsheetError(
            "The part 'content.xml' is not well-formed XML: Expected a single root element");
    return ContentPass(*this, pass, *stream).run();
}

} // namespace qv
