#include "qv_local_time_p.h"
#include "qv_ods_decoder_p.h"
#include "qv_text_p.h"
#include "qv_xml_scanner_p.h"

#include <pkg_spreadsheet/qv_spreadsheet_error.h>

#include <algorithm>
#include <array>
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

// Byte classes of the plain-cell path: name characters, and the bytes that end or spoil an
// attribute value or a paragraph's text there.
enum : std::uint8_t { kPlainName = 1, kValueStop = 2, kTextStop = 4 };

constexpr auto kPlainClasses = [] {
    std::array<std::uint8_t, 256> table {};
    for (int c = 0; c < 256; ++c) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':'
            || c == '-' || c == '.' || c == '_')
            table[c] |= kPlainName;
    }
    for (unsigned char c : { '"', '<', '&', '\t', '\n', '\r' })
        table[c] |= kValueStop;
    for (unsigned char c : { '<', '&', '\r' })
        table[c] |= kTextStop;
    return table;
}();

bool inPlainClass(char c, std::uint8_t classes)
{
    return (kPlainClasses[static_cast<unsigned char>(c)] & classes) != 0;
}

// The length of the predefined entity at text (which starts with '&'), or 0 for anything else.
std::size_t predefinedEntity(std::string_view text)
{
    for (const std::string_view entity : { std::string_view("&amp;"), std::string_view("&lt;"),
             std::string_view("&gt;"), std::string_view("&quot;"), std::string_view("&apos;") }) {
        if (text.starts_with(entity))
            return entity.size();
    }
    return 0;
}

// Appends the text with its predefined entities resolved.
void appendResolved(std::string &out, std::string_view text)
{
    for (std::size_t at = text.find('&'); at != std::string_view::npos; at = text.find('&')) {
        out.append(text.substr(0, at));
        const std::size_t length = predefinedEntity(text.substr(at));
        const char c = text[at + 1];
        out.push_back(c == 'a' ? (text[at + 2] == 'm' ? '&' : '\'')
                : c == 'l'     ? '<'
                : c == 'g'     ? '>'
                               : '"');
        text.remove_prefix(at + length);
    }
    out.append(text);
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
            if (!m_rows.empty() && m_cells.empty() && m_scanner.depth() == m_rows.back().depth) {
                if (plainCell())
                    continue;
                if (isCellStart(m_scanner.leafBytes()) && m_scanner.tryLeafElement()) {
                    leafCell();
                    continue;
                }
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
        std::size_t depth = 0;
        std::uint64_t offset = 0;
        std::vector<Run> runs;
        std::size_t kept = 0; // runs up to and including the last that has a value
        std::uint64_t columns = 0; // cells so far, for naming the open cell
        std::optional<std::int64_t> repeat;
        std::string repeatText;
        // Rows that ended inside this one (through a table nested in a cell) and belong to a table
        // this one belongs to: they follow it there, as they began after it. Parallel: the
        // table's place in m_tables, and the row.
        std::vector<std::size_t> laterTables;
        std::vector<OpenRow> laterRows;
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

    // A cell taken whole by the scanner: its paragraphs are the children named text:p.
    void leafCell()
    {
        m_paragraphs.clear();
        for (std::size_t i = 0; i < m_scanner.childCount(); ++i) {
            if (m_scanner.childName(i) == "text:p")
                m_paragraphs.push_back({ m_scanner.childText(i), false });
        }
        wholeCell(cellAttributes(), m_scanner.offset());
    }

    // A cell of the plainest form taken straight from the bytes:
    //   <table:table-cell ATTRS/>   or   <table:table-cell ATTRS>PARAGRAPHS</table:table-cell>
    // (or table:covered-table-cell), ATTRS each a blank, a name of letters, digits, ':', '-',
    // '.' or '_', '="', a value without '"', '<', '&', tabs or line ends and '"'; PARAGRAPHS
    // <text:p>TEXT</text:p> or <text:p/>, TEXT without '<', carriage returns or an '&' other than
    // that of the five predefined entities. Anything
    // else is left to the scanner, which takes it the same way, faults included.
    bool plainCell()
    {
        const std::string_view bytes = m_scanner.leafBytes();
        constexpr std::string_view kCell = "<table:table-cell";
        constexpr std::string_view kCovered = "<table:covered-table-cell";
        const std::string_view open = bytes.starts_with(kCell) ? kCell
            : bytes.starts_with(kCovered)                      ? kCovered
                                                               : std::string_view();
        if (open.empty())
            return false;
        const char *const begin = bytes.data();
        const char *const end = begin + bytes.size();
        const char *p = begin + open.size();
        CellAttributes attributes;
        std::array<std::string_view, 16> names;
        std::size_t count = 0;
        bool selfClosing = false;
        for (;;) {
            if (end - p < 2)
                return false;
            if (*p == '>') {
                ++p;
                break;
            }
            if (*p == '/') {
                if (p[1] != '>')
                    return false;
                p += 2;
                selfClosing = true;
                break;
            }
            if (*p != ' ' || !isAsciiLetter(p[1]) || count == names.size())
                return false;
            const char *const nameStart = ++p;
            while (p < end && inPlainClass(*p, kPlainName))
                ++p;
            const std::string_view name(nameStart, static_cast<std::size_t>(p - nameStart));
            if (end - p < 2 || p[0] != '=' || p[1] != '"')
                return false;
            const char *const valueStart = p + 2;
            p = valueStart;
            while (p < end && !inPlainClass(*p, kValueStop))
                ++p;
            if (p >= end || *p != '"')
                return false;
            for (std::size_t k = 0; k < count; ++k) {
                if (names[k] == name)
                    return false;
            }
            names[count++] = name;
            if (std::optional<std::string_view> *slot = attributeSlot(attributes, name))
                *slot = std::string_view(valueStart, static_cast<std::size_t>(p - valueStart));
            ++p;
        }
        m_paragraphs.clear();
        if (!selfClosing) {
            constexpr std::string_view kParagraph = "<text:p>";
            constexpr std::string_view kParagraphEnd = "</text:p>";
            constexpr std::string_view kEmptyParagraph = "<text:p/>";
            for (;;) {
                const std::string_view rest(p, static_cast<std::size_t>(end - p));
                if (rest.starts_with(kParagraph)) {
                    const char *const textStart = p + kParagraph.size();
                    const char *q = textStart;
                    bool entities = false;
                    for (;;) {
                        while (q < end && !inPlainClass(*q, kTextStop))
                            ++q;
                        if (q >= end || *q != '&')
                            break;
                        const std::size_t length = predefinedEntity(
                            std::string_view(q, static_cast<std::size_t>(end - q)));
                        if (length == 0)
                            return false;
                        entities = true;
                        q += length;
                    }
                    const std::string_view after(q, static_cast<std::size_t>(end - q));
                    if (!after.starts_with(kParagraphEnd))
                        return false;
                    m_paragraphs.push_back(
                        { std::string_view(textStart, static_cast<std::size_t>(q - textStart)),
                            entities });
                    p = q + kParagraphEnd.size();
                } else if (rest.starts_with(kEmptyParagraph)) {
                    m_paragraphs.push_back({});
                    p += kEmptyParagraph.size();
                } else if (rest.size() >= open.size() + 2 && rest[0] == '<' && rest[1] == '/'
                    && rest.substr(2, open.size() - 1) == open.substr(1)
                    && rest[open.size() + 1] == '>') {
                    p += open.size() + 2;
                    break;
                } else {
                    return false;
                }
            }
        }
        // The views stay valid until the scanner reads on.
        m_scanner.skipLeaf(static_cast<std::size_t>(p - begin), open.size() - 1);
        wholeCell(attributes, m_scanner.offset());
        return true;
    }

    static bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

    // A cell taken whole, its paragraphs' texts in m_paragraphs.
    void wholeCell(const CellAttributes &attributes, std::uint64_t offset)
    {
        bool textType = false;
        Run run = cellRun(attributes, offset, textType);
        if (textType && !m_paragraphs.empty()) {
            run.text = true;
            run.textStart = m_rowTexts.size();
            for (std::size_t i = 0; i < m_paragraphs.size(); ++i) {
                if (i > 0)
                    m_rowTexts.push_back('\n');
                if (m_paragraphs[i].entities)
                    appendResolved(m_rowTexts, m_paragraphs[i].text);
                else
                    m_rowTexts += m_paragraphs[i].text;
                if (m_rowTexts.size() - run.textStart > 4 * limits::kMaxCellTextCharacters)
                    refuseLongText(run.offset);
            }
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
            if (std::optional<std::string_view> *slot =
                    attributeSlot(attributes, m_scanner.attributeName(i)))
                *slot = m_scanner.attributeValue(i);
        }
        return attributes;
    }

    // Where a cell attribute of the name goes, or nullptr for one that is not read. Told apart
    // by their lengths first: a cell has a few attributes of many kinds.
    static std::optional<std::string_view> *attributeSlot(
        CellAttributes &attributes, std::string_view name)
    {
        switch (name.size()) {
        case 12:
            return name == "office:value" ? &attributes.value : nullptr;
        case 13:
            return name == "table:formula" ? &attributes.formula : nullptr;
        case 16:
            return name == "table:style-name" ? &attributes.styleName : nullptr;
        case 17:
            return name == "office:value-type" ? &attributes.type
                : name == "office:date-value"  ? &attributes.dateValue
                : name == "office:time-value"  ? &attributes.timeValue
                                               : nullptr;
        case 20:
            return name == "office:boolean-value" ? &attributes.booleanValue : nullptr;
        case 29:
            return name == "table:number-columns-repeated" ? &attributes.repeat : nullptr;
        default:
            return nullptr;
        }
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

    // A row goes to every open table, in the order in which the rows of a table begin.
    void endRow()
    {
        OpenRow row = std::move(m_rows.back());
        m_rows.pop_back();
        for (std::size_t t = 0; t < m_tables.size(); ++t) {
            // A row of the same table still open began before this one, which waits for it.
            OpenRow *earlier = nullptr;
            for (auto open = m_rows.rbegin(); open != m_rows.rend() && !earlier; ++open) {
                if (open->depth > m_tables[t].depth)
                    earlier = &*open;
            }
            if (earlier) {
                earlier->laterTables.push_back(t);
                earlier->laterRows.push_back(withoutLater(row));
                for (std::size_t k = 0; k < row.laterRows.size(); ++k) {
                    if (row.laterTables[k] == t) {
                        earlier->laterTables.push_back(t);
                        earlier->laterRows.push_back(row.laterRows[k]);
                    }
                }
                continue;
            }
            putRow(m_tables[t], row);
            for (std::size_t k = 0; k < row.laterRows.size(); ++k) {
                if (row.laterTables[k] == t)
                    putRow(m_tables[t], row.laterRows[k]);
            }
        }
    }

    static OpenRow withoutLater(const OpenRow &row)
    {
        OpenRow copy;
        copy.depth = row.depth;
        copy.offset = row.offset;
        copy.runs = row.runs;
        copy.kept = row.kept;
        copy.columns = row.columns;
        copy.repeat = row.repeat;
        copy.repeatText = row.repeatText;
        return copy;
    }

    void putRow(OpenTable &table, const OpenRow &row)
    {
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

    // The paragraphs of a cell taken whole, as views of the scanner's bytes.
    struct Paragraph
    {
        std::string_view text;
        bool entities = false; // holds predefined entities to resolve
    };

    std::vector<Paragraph> m_paragraphs;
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
