#include "qv_xlsx_worksheet_scan_p.h"
#include "qv_xml_scanner_p.h"

#include <pkg_spreadsheet/qv_spreadsheet_error.h>

#include <cstring>

namespace qv {

namespace {

// The same, collected while the element streams past node by node.
struct StreamedCell
{
    bool hasReference = false;
    std::string reference;
    bool hasType = false;
    std::string type;
    bool hasStyle = false;
    std::string style;
    bool hasChildren = false;
    bool hasValue = false;
    std::string value;
    bool hasInline = false;
    std::string inlineText;

    void clear()
    {
        hasReference = hasType = hasStyle = hasChildren = hasValue = hasInline = false;
        reference.clear();
        type.clear();
        style.clear();
        value.clear();
        inlineText.clear();
    }

    CellFields fields() const
    {
        CellFields fields;
        if (hasReference) {
            fields.reference = reference;
        }
        if (hasType) {
            fields.type = type;
        }
        if (hasStyle) {
            fields.style = style;
        }
        fields.hasChildren = hasChildren;
        if (hasValue) {
            fields.value = value;
        }
        if (hasInline) {
            fields.inlineText = inlineText;
        }
        return fields;
    }
};

// Scans a worksheet part and hands each cell and row end to a sink as it meets them. Throws
// SpreadsheetError for a part that is not a well-formed worksheet.
class WorksheetScan
{
public:
    WorksheetScan(ZipArchive::Reader &stream, const std::string &path, const std::string &name)
        : m_scanner(
            [&stream](char *buffer, std::size_t size) { return stream.read(buffer, size); }, path)
        , m_path(path)
        , m_name(name)
    {
        m_scanner.setSourceChecks([&stream] { return stream.lastReadChecked(); });
        if (stream.readsAhead()) {
            m_scanner.setChunkSource(
                [&stream](std::string_view carry) { return stream.readInPlace(carry); },
                ZipArchive::Reader::kCarryBytes);
        }
        m_scanner.setLongTextHandler([this] {
            if (m_inCell) {
                refuseLongCellText(m_cell.reference, where());
            }
        });
    }

    // Scans the whole part, handing its cells and row ends to sink as it goes; what the sink
    // throws ends the scan.
    void run(WorksheetSink &sink)
    {
        m_sink = &sink;
        while (!m_done) {
            step();
        }
        m_sink = nullptr;
    }

private:
    void putCell(const CellFields &cell) { m_sink->cell(cell); }

    std::string where() const { return "the sheet '" + m_name + "' ('" + m_path + "')"; }

    // A text gathered from several nodes is refused once it holds more bytes than the most
    // characters allowed could take.
    void checkGathered(const std::string &text) const
    {
        if (text.size() > 4 * limits::kMaxCellTextCharacters) {
            refuseLongCellText(m_cell.reference, where());
        }
    }

    void putRowEnd() { m_sink->rowEnd(m_rowHasNumber, m_rowNumber); }

    // A cell of the plainest form taken straight from the bytes:
    //   <c ATTRS/>  <c ATTRS></c>  <c ATTRS><v>TEXT</v></c>
    // where ATTRS are r, s and t, each at most once, in any order, each after one blank and
    // quoted with '"', values and TEXT without '<', '&' or line ends and values without tabs.
    // Anything else is left to the scanner, which takes it the same way, faults included.
    bool tryPlainCell()
    {
        const std::string_view bytes = m_scanner.leafBytes();
        const char *const begin = bytes.data();
        const char *const end = begin + bytes.size();
        if (bytes.size() < 4 || begin[0] != '<' || begin[1] != 'c') {
            return false;
        }
        CellFields &cell = m_leaf;
        std::optional<std::string_view> fields[3]; // r, s, t
        const char *p = begin + 2;
        bool selfClosing = false;
        for (;;) {
            if (p >= end) {
                return false;
            }
            if (*p == '>') {
                ++p;
                break;
            }
            if (*p == '/') {
                if (end - p < 2 || p[1] != '>') {
                    return false;
                }
                p += 2;
                selfClosing = true;
                break;
            }
            if (*p != ' ' || end - p < 5 || p[2] != '=' || p[3] != '"') {
                return false;
            }
            const int field = p[1] == 'r' ? 0 : p[1] == 's' ? 1 : p[1] == 't' ? 2 : -1;
            if (field < 0 || fields[field]) {
                return false;
            }
            const char *const value = p + 4;
            const char *const q = findStop<'"', '<', '&', '\t', '\n', '\r'>(value, end);
            if (q >= end || *q != '"') {
                return false;
            }
            fields[field] = std::string_view(value, static_cast<std::size_t>(q - value));
            p = q + 1;
        }
        std::optional<std::string_view> text;
        if (!selfClosing) {
            if (end - p >= 4 && p[0] == '<' && p[1] == '/' && p[2] == 'c' && p[3] == '>') {
                p += 4;
            } else if (end - p >= 3 && p[0] == '<' && p[1] == 'v' && p[2] == '>') {
                const char *const start = p + 3;
                const char *const q = findStop<'<', '&', '\r'>(start, end);
                if (end - q < 8 || std::memcmp(q, "</v></c>", 8) != 0) {
                    return false;
                }
                text = std::string_view(start, static_cast<std::size_t>(q - start));
                p = q + 8;
            } else {
                return false;
            }
        }
        cell.reference = fields[0];
        cell.style = fields[1];
        cell.type = fields[2];
        cell.hasChildren = text.has_value();
        cell.value = text;
        cell.inlineText.reset();
        putCell(cell);
        m_scanner.skipLeaf(static_cast<std::size_t>(p - begin), 1);
        return true;
    }

    // The first of the bytes Stops at or after q and before end, or end. On the plain-cell path
    // they end an attribute value or a value's text, or make the path give up.
    template <char... Stops> static const char *findStop(const char *q, const char *end)
    {
        while (q < end && ((*q != Stops) && ...)) {
            ++q;
        }
        return q;
    }

    // One node, or one cell taken whole.
    void step()
    {
        // A cell of the usual compact form is taken whole.
        if (m_inRow && !m_inCell && m_scanner.depth() == 3 && tryPlainCell()) {
            return;
        }
        if (m_inRow && !m_inCell && m_scanner.depth() == 3 && m_scanner.tryLeafElement()) {
            const std::string_view element = m_scanner.name();
            if (element.size() != 1 || element[0] != 'c') {
                return;
            }
            // Reset field by field: clearing the whole struct costs more than the cell's scan.
            CellFields &leaf = m_leaf;
            leaf.reference.reset();
            leaf.type.reset();
            leaf.style.reset();
            leaf.value.reset();
            leaf.inlineText.reset();
            for (std::size_t i = 0; i < m_scanner.attributeCount(); ++i) {
                const std::string_view attribute = m_scanner.attributeName(i);
                if (attribute.size() != 1) {
                    continue;
                }
                if (attribute[0] == 'r') {
                    leaf.reference = m_scanner.attributeValue(i);
                } else if (attribute[0] == 't') {
                    leaf.type = m_scanner.attributeValue(i);
                } else if (attribute[0] == 's') {
                    leaf.style = m_scanner.attributeValue(i);
                }
            }
            leaf.hasChildren = m_scanner.childCount() > 0;
            for (std::size_t i = 0; i < m_scanner.childCount(); ++i) {
                const std::string_view child = m_scanner.childName(i);
                if (child.size() != 1) {
                    continue;
                }
                if (!leaf.value && child[0] == 'v') {
                    leaf.value = m_scanner.childText(i);
                } else if (!leaf.inlineText && child[0] == 't') {
                    leaf.inlineText = m_scanner.childText(i);
                }
            }
            putCell(leaf);
            return;
        }
        const XmlScanner::Event event = m_scanner.next();
        if (event == XmlScanner::Event::End) {
            if (!m_sheetDataSeen) {
                throw SpreadsheetError("The worksheet part '" + m_path + "' of the sheet '" + m_name
                    + "' has no sheetData element");
            }
            m_done = true;
            return;
        }
        const std::size_t depth = m_scanner.depth();
        if (m_inCell && (event != XmlScanner::Event::EndElement || depth >= 4)) {
            // Inside a c element: any node is a child node of it (or of one of them).
            m_cell.hasChildren = true;
            if (event == XmlScanner::Event::StartElement) {
                if (depth == 5 && !m_cell.hasValue && m_scanner.name() == "v") {
                    m_cell.hasValue = true;
                    m_valueDepth = depth;
                }
                if (!m_cell.hasInline && m_scanner.name() == "t") {
                    m_cell.hasInline = true;
                    m_inlineDepth = depth;
                }
            } else if (event == XmlScanner::Event::Text) {
                if (m_valueDepth != 0 && depth == m_valueDepth) {
                    m_cell.value += m_scanner.text();
                    checkGathered(m_cell.value);
                }
                if (m_inlineDepth != 0 && depth == m_inlineDepth) {
                    m_cell.inlineText += m_scanner.text();
                    checkGathered(m_cell.inlineText);
                }
            } else if (event == XmlScanner::Event::EndElement) {
                if (m_valueDepth != 0 && depth + 1 == m_valueDepth) {
                    m_valueDepth = 0;
                }
                if (m_inlineDepth != 0 && depth + 1 == m_inlineDepth) {
                    m_inlineDepth = 0;
                }
            }
            return;
        }
        if (event == XmlScanner::Event::StartElement) {
            if (!m_rootChecked) {
                m_rootChecked = true;
                if (m_scanner.name() != "worksheet") {
                    throw SpreadsheetError("The worksheet part '" + m_path + "' of the sheet '"
                        + m_name + "' has no worksheet element");
                }
                return;
            }
            if (depth == 2 && !m_sheetDataSeen && m_scanner.name() == "sheetData") {
                m_sheetDataSeen = true;
                m_inSheetData = true;
            } else if (depth == 3 && m_inSheetData && m_scanner.name() == "row") {
                m_inRow = true;
                const auto r = m_scanner.attribute("r");
                m_rowHasNumber = r.has_value();
                m_rowNumber.assign(r.value_or(std::string_view()));
            } else if (depth == 4 && m_inRow && m_scanner.name() == "c") {
                m_inCell = true;
                m_cell.clear();
                if (const auto r = m_scanner.attribute("r")) {
                    m_cell.hasReference = true;
                    m_cell.reference.assign(*r);
                }
                if (const auto t = m_scanner.attribute("t")) {
                    m_cell.hasType = true;
                    m_cell.type.assign(*t);
                }
                if (const auto st = m_scanner.attribute("s")) {
                    m_cell.hasStyle = true;
                    m_cell.style.assign(*st);
                }
            }
        } else if (event == XmlScanner::Event::EndElement) {
            if (m_inCell && depth == 3) {
                m_inCell = false;
                m_valueDepth = m_inlineDepth = 0;
                putCell(m_cell.fields());
            } else if (m_inRow && depth == 2) {
                m_inRow = false;
                putRowEnd();
            } else if (m_inSheetData && depth == 1) {
                m_inSheetData = false;
            }
        }
    }

    XmlScanner m_scanner;
    std::string m_path;
    std::string m_name;
    WorksheetSink *m_sink = nullptr; // during run()
    bool m_done = false;

    // Depths: 1 worksheet, 2 sheetData, 3 row, 4 c, 5 and more inside the cell.
    bool m_sheetDataSeen = false;
    bool m_inSheetData = false;
    bool m_inRow = false;
    bool m_inCell = false;
    bool m_rootChecked = false;
    std::size_t m_valueDepth = 0; // depth of the first v while it is open
    std::size_t m_inlineDepth = 0; // depth of the first t while it is open
    bool m_rowHasNumber = false;
    std::string m_rowNumber;
    StreamedCell m_cell;
    CellFields m_leaf;
};

} // namespace

void refuseLongCellText(std::string_view reference, const std::string &where)
{
    throw SpreadsheetError("The text of the cell '" + std::string(reference) + "' of " + where
        + " is longer than " + std::to_string(limits::kMaxCellTextCharacters)
        + " characters; it is refused as unsafe");
}

void scanWorksheet(ZipArchive::Reader &stream, const std::string &path, const std::string &name,
    WorksheetSink &sink)
{
    WorksheetScan(stream, path, name).run(sink);
}

} // namespace qv
