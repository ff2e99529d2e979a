#include "qv_local_time_p.h"
#include "qv_ods_decoder_p.h"
#include "qv_text_p.h"
#include "qv_xml_scanner_p.h"

#include <pkg_spreadsheet/qv_spreadsheet_error.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv {

namespace {

const std::string kPart = "content.xml";

// The most of the part's declared size that the first table's arrays are sized for ahead: the
// size is the archive's word only, and a larger part grows the arrays as it goes.
constexpr std::uint64_t kMaxSizeGuess = std::uint64_t(64) << 20;

std::string cellName(std::uint64_t offset, const std::string &table)
{
    // The offset of the element's name, after its '<'.
    return "a cell of the table '" + table + "' (at byte " + std::to_string(offset + 1)
        + " of 'content.xml')";
}

std::string columnLetters(std::uint64_t column)
{
    std::string letters;
    for (std::uint64_t c = column; c > 0; c = (c - 1) / 26) {
        letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
    }
    return letters;
}

// The attributes of a cell that its value, repeat and style come from. Only those marked present
// are set: a cell is read on the hot path, where clearing them all would cost more than reading.
struct CellAttributes
{
    enum Slot : unsigned {
        Type,
        Value,
        Formula,
        BooleanValue,
        DateValue,
        TimeValue,
        Repeat,
        StyleName,
        Unread, // an attribute a cell's value, repeat or style does not come from
    };

    std::optional<std::string_view> operator[](Slot slot) const
    {
        if ((present & (1u << slot)) == 0) {
            return std::nullopt;
        }
        return std::string_view(data[slot], size[slot]);
    }

    void set(Slot slot, std::string_view value)
    {
        data[slot] = value.data();
        size[slot] = value.size();
        present |= 1u << slot;
    }

    unsigned present = 0;
    const char *data[8];
    std::size_t size[8];
};

std::string_view required(const std::optional<std::string_view> &value, const char *attribute,
    std::uint64_t offset, const std::string &table)
{
    if (!value) {
        throw SpreadsheetError("The attribute '" + std::string(attribute) + "' is missing in "
            + cellName(offset, table));
    }
    return *value;
}

// Texts back to back, appended a few bytes at a time.
class TextBuffer
{
public:
    std::size_t size() const { return m_bytes.size(); }

    void clear() { m_bytes.truncate(0); }

    // Only shrinks.
    void truncate(std::size_t size) { m_bytes.truncate(size); }

    void push_back(char c) { m_bytes.push_back(c); }

    TextBuffer &operator+=(std::string_view text)
    {
        copyBytes(m_bytes.reserveTail(text.size()), text.data(), text.size());
        m_bytes.commit(text.size());
        return *this;
    }

    char &operator[](std::size_t i) { return m_bytes[i]; }

    std::string_view view(std::size_t start, std::size_t size) const
    {
        return { m_bytes.data() + start, size };
    }

    std::string_view from(std::size_t start) const { return view(start, m_bytes.size() - start); }

private:
    FlatBuffer<char> m_bytes;
};

// The kinds of value a cell's value type names; any other type is a text's.
enum class ValueKind { Text, Number, Boolean, Date, Time };

ValueKind valueKind(std::optional<std::string_view> type)
{
    if (!type) {
        return ValueKind::Text;
    }
    const std::string_view t = *type;
    switch (t.size()) {
    case 4:
        return t == "date" ? ValueKind::Date : t == "time" ? ValueKind::Time : ValueKind::Text;
    case 5:
        return t == "float" ? ValueKind::Number : ValueKind::Text;
    case 7:
        return t == "boolean" ? ValueKind::Boolean : ValueKind::Text;
    case 8:
        return t == "currency" ? ValueKind::Number : ValueKind::Text;
    case 10:
        return t == "percentage" ? ValueKind::Number : ValueKind::Text;
    default:
        return ValueKind::Text;
    }
}

// Whether a number's text reads back as itself once parsed and written out: an integer of up to
// 18 digits without a sign of its own or leading zeros, or a decimal of up to 15 significant
// digits, at least one millionth, whose fraction does not end in a zero. Such a text is its own
// shortest round-trip form, so it is taken as it stands.
bool isOwnNumberText(std::string_view raw)
{
    std::size_t i = raw.starts_with('-') ? 1 : 0;
    const std::size_t intStart = i;
    while (i < raw.size() && raw[i] >= '0' && raw[i] <= '9') {
        ++i;
    }
    const std::size_t intDigits = i - intStart;
    if (intDigits == 0 || (intDigits > 1 && raw[intStart] == '0')) {
        return false;
    }
    const bool zero = raw[intStart] == '0';
    if (i == raw.size()) {
        return intDigits <= 18 && !(zero && intStart == 1);
    }
    if (raw[i] != '.' || raw.back() == '0' || i + 1 == raw.size()) {
        return false;
    }
    const std::size_t fracStart = ++i;
    while (i < raw.size() && raw[i] >= '0' && raw[i] <= '9') {
        ++i;
    }
    if (i != raw.size()) {
        return false;
    }
    if (!zero) {
        return intDigits + (raw.size() - fracStart) <= 15;
    }
    std::size_t leadingZeros = 0;
    while (raw[fracStart + leadingZeros] == '0') {
        ++leadingZeros;
    }
    return leadingZeros <= 5 && raw.size() - fracStart - leadingZeros <= 15;
}

// Appends the text of a cell whose value type is not a text's, from its attributes alone.
// Returns whether the text is one that a sheet shows as it stands (a number's, a truth value's).
bool appendTypedText(TextBuffer &out, ValueKind kind, const CellAttributes &cell,
    std::uint64_t offset, const std::string &table)
{
    using Slot = CellAttributes::Slot;
    if (kind == ValueKind::Number) {
        const std::string_view raw = required(cell[Slot::Value], "office:value", offset, table);
        const auto formula = cell[Slot::Formula];
        const bool truth = formula && *formula == "of:=TRUE()";
        if (!truth && isOwnNumberText(raw)) {
            out += raw;
            return true;
        }
        CellValue number;
        if (const auto integer = text::parseInteger(raw)) {
            number = *integer;
        } else if (const auto real = text::parseDouble(raw)) {
            number = *real;
        } else {
            throw SpreadsheetError("The value '" + std::string(raw) + "' of "
                + cellName(offset, table) + " is not a number");
        }
        if (truth) {
            if (const auto *integer = std::get_if<std::int64_t>(&number)) {
                out += *integer == 1 ? "true" : "false";
            } else {
                out += std::get<double>(number) == 1.0 ? "true" : "false";
            }
            return true;
        }
        out += cellText(number);
        return true;
    }
    if (kind == ValueKind::Boolean) {
        out += text::toLowerAscii(
                   required(cell[Slot::BooleanValue], "office:boolean-value", offset, table))
                == "true"
            ? "true"
            : "false";
        return true;
    }
    if (kind == ValueKind::Date) {
        const std::string_view raw =
            required(cell[Slot::DateValue], "office:date-value", offset, table);
        localtime::DateTime value;
        bool utc = false;
        if (!localtime::parseIsoDate(raw, value, utc)) {
            throw SpreadsheetError("The date '" + std::string(raw) + "' of "
                + cellName(offset, table) + " is not a date");
        }
        char text[localtime::kIsoTextBytes];
        out += std::string_view(text, localtime::writeIsoText(value, utc, text));
        return false;
    }
    // A time: from the third character up to, not including, the last one.
    const std::string_view raw =
        required(cell[Slot::TimeValue], "office:time-value", offset, table);
    std::vector<std::size_t> starts;
    for (std::size_t pos = 0; pos < raw.size();) {
        starts.push_back(pos);
        text::decodeAt(raw, pos);
    }
    if (starts.size() < 3) {
        throw SpreadsheetError(
            "The time '" + std::string(raw) + "' of " + cellName(offset, table) + " is too short");
    }
    const std::size_t start = out.size();
    out += raw.substr(starts[2], starts.back() - starts[2]);
    for (std::size_t i = start; i < out.size(); ++i) {
        char &c = out[i];
        if (c == 'H' || c == 'M' || c == '|') {
            c = ':';
        }
    }
    return false;
}

// The colour of a style's cell properties: "#" and six hexadecimal digits become an opaque
// colour. Anything else the format allows ("transparent") or a malformed value shows no fill of
// its own, so it keeps the default white rather than becoming a text that is no colour.
CellStyle cellPropertiesStyle(std::optional<std::string_view> background)
{
    if (!background) {
        return CellStyle::defaultStyle();
    }
    const std::string_view value = *background;
    const bool rgb = value.size() == 7 && value.front() == '#'
        && value.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string_view::npos;
    if (!rgb) {
        return CellStyle::defaultStyle();
    }
    std::string colour(value.substr(1));
    for (char &c : colour) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return CellStyle("FF000000", "FF" + colour);
}

// A repeat count: 1 when the attribute is absent, nullopt when it is not an integer.
std::optional<std::int64_t> repeatCount(const std::optional<std::string_view> &attribute)
{
    if (!attribute) {
        return 1;
    }
    return text::parseInteger(*attribute);
}

// Byte classes of the plain-cell path: name characters, and the bytes that end or spoil an
// attribute value or a paragraph's text there.
enum : std::uint8_t { kPlainName = 1, kValueStop = 2, kTextStop = 4 };

constexpr auto kPlainClasses = [] {
    std::array<std::uint8_t, 256> table {};
    for (int c = 0; c < 256; ++c) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':'
            || c == '-' || c == '.' || c == '_') {
            table[c] |= kPlainName;
        }
    }
    for (unsigned char c : { '"', '<', '&', '\t', '\n', '\r' }) {
        table[c] |= kValueStop;
    }
    for (unsigned char c : { '<', '&', '\r' }) {
        table[c] |= kTextStop;
    }
    return table;
}();

bool inPlainClass(char c, std::uint8_t classes)
{
    return (kPlainClasses[static_cast<unsigned char>(c)] & classes) != 0;
}

// The first eight bytes of a name as one number, in the order they stand in memory.
constexpr std::uint64_t firstEight(const char *name)
{
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i) {
        const auto byte = static_cast<std::uint64_t>(static_cast<unsigned char>(name[i]));
        value |= byte << (std::endian::native == std::endian::little ? 8 * i : 8 * (7 - i));
    }
    return value;
}

// Whether the bytes from p to end start with the literal: compared with its length known, without
// a call into the C library.
template <std::size_t N> bool startsWith(const char *p, const char *end, const char (&literal)[N])
{
    return static_cast<std::size_t>(end - p) >= N - 1 && std::memcmp(p, literal, N - 1) == 0;
}

// The eight bytes at p as one number, as firstEight() gives a name's.
std::uint64_t loadEight(const char *p)
{
    std::uint64_t value;
    std::memcpy(&value, p, 8);
    return value;
}

// Eight bytes at a time: the high bit of each byte of the word that equals c (or is below n),
// exact up to the first such byte (a borrow may mark bytes after it).
constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

std::uint64_t bytesBelow(std::uint64_t word, unsigned char n)
{
    return (word - kOnes * n) & ~word & kHighs;
}

std::uint64_t bytesEqual(std::uint64_t word, char c)
{
    return bytesBelow(word ^ (kOnes * static_cast<unsigned char>(c)), 1);
}

// The offset of the first marked byte of a word loaded from memory.
std::size_t firstMarked(std::uint64_t marks)
{
    return static_cast<std::size_t>(std::countr_zero(marks)) / 8;
}

constexpr bool kLittleEndian = std::endian::native == std::endian::little;

#if defined(__SSE2__)

// Sixteen bytes at a time: the bit of each byte of the block at p that equals c, or that is at
// most n.
inline unsigned bytesEqualMask(__m128i block, char c)
{
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(c))));
}

inline unsigned bytesAtMostMask(__m128i block, unsigned char n)
{
    const __m128i capped = _mm_min_epu8(block, _mm_set1_epi8(static_cast<char>(n)));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(capped, block)));
}

inline __m128i loadSixteen(const char *p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

#endif

// The first of '<', '&' and carriage return in [p, end), or end: sixteen or eight bytes at a time,
// as a cell's text is mostly longer than a few bytes. With Note, lowBytes is set where a byte up
// to a line feed (a tab, a line feed) may stand before it: exactly where none does, at times where
// one stands just after it.
template <bool Note> const char *findTextStop(const char *p, const char *end, bool &lowBytes)
{
    std::uint64_t low = 0;
#if defined(__SSE2__)
    while (end - p >= 16) {
        const __m128i block = loadSixteen(p);
        const unsigned hits =
            bytesEqualMask(block, '<') | bytesEqualMask(block, '&') | bytesEqualMask(block, '\r');
        if constexpr (Note) {
            low |= bytesAtMostMask(block, '\n');
        }
        if (hits != 0) {
            lowBytes = lowBytes || low != 0;
            return p + std::countr_zero(hits);
        }
        p += 16;
    }
#endif
    if constexpr (kLittleEndian) {
        while (end - p >= 8) {
            const std::uint64_t word = loadEight(p);
            const std::uint64_t hits =
                bytesEqual(word, '<') | bytesEqual(word, '&') | bytesEqual(word, '\r');
            if constexpr (Note) {
                low |= bytesBelow(word, '\n' + 1);
            }
            if (hits != 0) {
                p += firstMarked(hits);
                lowBytes = lowBytes || low != 0;
                return p;
            }
            p += 8;
        }
    }
    while (p < end && !inPlainClass(*p, kTextStop)) {
        if constexpr (Note) {
            low |= static_cast<unsigned char>(*p) <= '\n';
        }
        ++p;
    }
    lowBytes = lowBytes || low != 0;
    return p;
}

// The first byte in [p, end) that ends or spoils a value in double quotes (kValueStop), or end:
// sixteen or eight bytes at a time up to the first control byte, byte by byte from there.
const char *findValueStop(const char *p, const char *end)
{
#if defined(__SSE2__)
    while (end - p >= 16) {
        const __m128i block = loadSixteen(p);
        const unsigned hits = bytesEqualMask(block, '"') | bytesEqualMask(block, '<')
            | bytesEqualMask(block, '&') | bytesAtMostMask(block, 0x1F);
        if (hits != 0) {
            const char *const hit = p + std::countr_zero(hits);
            if (inPlainClass(*hit, kValueStop)) {
                return hit;
            }
            p = hit;
            break;
        }
        p += 16;
    }
#endif
    if constexpr (kLittleEndian) {
        while (end - p >= 8) {
            const std::uint64_t word = loadEight(p);
            const std::uint64_t hits = bytesEqual(word, '"') | bytesEqual(word, '<')
                | bytesEqual(word, '&') | bytesBelow(word, 0x20);
            if (hits != 0) {
                const char *const hit = p + firstMarked(hits);
                if (inPlainClass(*hit, kValueStop)) {
                    return hit;
                }
                p = hit;
                break;
            }
            p += 8;
        }
    }
    while (p < end && !inPlainClass(*p, kValueStop)) {
        ++p;
    }
    return p;
}

// The length of the predefined entity at text (which starts with '&'), or 0 for anything else.
std::size_t predefinedEntity(std::string_view text)
{
    const char *const p = text.data();
    const char *const end = p + text.size();
    if (startsWith(p, end, "&amp;")) {
        return 5;
    }
    if (startsWith(p, end, "&lt;") || startsWith(p, end, "&gt;")) {
        return 4;
    }
    if (startsWith(p, end, "&quot;") || startsWith(p, end, "&apos;")) {
        return 6;
    }
    return 0;
}

// Appends the text with its predefined entities resolved.
void appendResolved(TextBuffer &out, std::string_view text)
{
    for (std::size_t at = text.find('&'); at != std::string_view::npos; at = text.find('&')) {
        out += text.substr(0, at);
        const std::size_t length = predefinedEntity(text.substr(at));
        const char c = text[at + 1];
        out.push_back(c == 'a' ? (text[at + 2] == 'm' ? '&' : '\'')
                : c == 'l'     ? '<'
                : c == 'g'     ? '>'
                               : '"');
        text.remove_prefix(at + length);
    }
    out += text;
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
        m_scanner.setSourceChecks([&stream] { return stream.lastReadChecked(); });
        if (stream.readsAhead()) {
            m_scanner.setChunkSource(
                [&stream](std::string_view carry) { return stream.readInPlace(carry); },
                ZipArchive::Reader::kCarryBytes);
        }
        m_scanner.setLongTextHandler([this] {
            if (!m_cells.empty()) {
                refuseLongText(m_cells.back().run.offset);
            }
        });
    }

    // False when a style came after a table had begun (StylesAndTables only).
    bool run()
    {
        for (;;) {
            // A cell of the usual form, <table:table-cell ATTRS><text:p>TEXT</text:p>...
            // </table:table-cell> or <table:table-cell ATTRS/>, is taken whole.
            if (!m_rows.empty() && m_cells.empty() && m_scanner.depth() == m_rows.back().depth) {
                if (plainCell()) {
                    continue;
                }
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
                if (!startElement()) {
                    return false;
                }
                break;
            case XmlScanner::Event::EndElement:
                endElement();
                break;
            case XmlScanner::Event::Text:
                if (!m_cells.empty() && m_cells.back().paragraphDepth != 0) {
                    OpenCell &cell = m_cells.back();
                    cell.text += m_scanner.text();
                    if (cell.text.size() > 4 * limits::kMaxCellTextCharacters) {
                        refuseLongText(cell.run.offset);
                    }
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
    // A value, typed ones written out as a sheet shows them, stands in the rows' texts
    // (m_rowTexts); the text of a repeat count that is not an integer in m_countTexts.
    struct Run
    {
        bool text = false; // has a value
        bool plain = false; // its text needs no conversion (a number's, a text found so)
        bool countValid = true;
        std::size_t textStart = 0;
        std::size_t textSize = 0;
        const CellStyle *style = nullptr;
        std::int64_t count = 0;
        std::uint64_t offset = 0;
        std::size_t countTextStart = 0; // when not valid
        std::size_t countTextSize = 0;

        bool hasValue() const { return text; }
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
        const CellAttributes attributes = cellAttributes();
        const ValueKind kind = valueKind(attributes[CellAttributes::Type]);
        const std::size_t textStart = m_rowTexts.size();
        std::size_t paragraphs = 0;
        if (kind == ValueKind::Text) {
            for (std::size_t i = 0; i < m_scanner.childCount(); ++i) {
                if (m_scanner.childName(i) == "text:p") {
                    if (paragraphs++ > 0) {
                        m_rowTexts.push_back('\n');
                    }
                    m_rowTexts += m_scanner.childText(i);
                }
            }
        }
        wholeCell(attributes, kind, textStart, paragraphs);
    }

    // A cell of the plainest form taken straight from the bytes:
    //   <table:table-cell ATTRS/>   or   <table:table-cell ATTRS>PARAGRAPHS</table:table-cell>
    // (or table:covered-table-cell), ATTRS each a blank, a name of letters, digits, ':', '-',
    // '.' or '_', '="', a value without '"', '<', '&', tabs or line ends and '"'; PARAGRAPHS
    // <text:p>TEXT</text:p> or <text:p/>, TEXT without '<', carriage returns or an '&' other than
    // that of the five predefined entities. Anything else is left to the scanner, which takes it
    // the same way, faults included. A text cell's paragraphs go to the rows' texts as they are
    // read (taken back when the cell turns out not to be of this form).
    bool plainCell()
    {
        const std::string_view bytes = m_scanner.leafBytes();
        const char *const begin = bytes.data();
        const char *const end = begin + bytes.size();
        std::size_t openSize = 0;
        bool covered = false;
        if (startsWith(begin, end, "<table:table-cell")) {
            openSize = 17;
        } else if (startsWith(begin, end, "<table:covered-table-cell")) {
            openSize = 25;
            covered = true;
        } else {
            return false;
        }
        const char *p = begin + openSize;
        CellAttributes attributes;
        unsigned knownSeen = 0;
        // Other names, which are rare: the first few, uninitialised beyond otherCount.
        constexpr std::size_t kOthers = 8;
        const char *otherNames[kOthers];
        std::size_t otherSizes[kOthers];
        std::size_t otherCount = 0;
        bool selfClosing = false;
        for (;;) {
            if (end - p < 2) {
                return false;
            }
            if (*p == '>') {
                ++p;
                break;
            }
            if (*p == '/') {
                if (p[1] != '>') {
                    return false;
                }
                p += 2;
                selfClosing = true;
                break;
            }
            if (*p != ' ' || !isAsciiLetter(p[1])) {
                return false;
            }
            ++p;
            const KnownAttribute known = knownAttribute(p, end);
            std::size_t nameSize = known.size;
            if (nameSize != 0) {
                if ((knownSeen & known.bit) != 0) {
                    return false;
                }
                knownSeen |= known.bit;
            } else {
                // Any other name, checked byte by byte; it cannot be a known one, which would
                // have been matched.
                const char *q = p;
                while (q < end && inPlainClass(*q, kPlainName)) {
                    ++q;
                }
                nameSize = static_cast<std::size_t>(q - p);
                if (end - q < 2 || q[0] != '=' || q[1] != '"' || otherCount == kOthers) {
                    return false;
                }
                for (std::size_t k = 0; k < otherCount; ++k) {
                    if (text::sameBytes(std::string_view(otherNames[k], otherSizes[k]),
                            std::string_view(p, nameSize))) {
                        return false;
                    }
                }
                otherNames[otherCount] = p;
                otherSizes[otherCount++] = nameSize;
            }
            const char *const valueStart = p + nameSize + 2;
            p = valueStart;
            p = findValueStop(p, end);
            if (p >= end || *p != '"') {
                return false;
            }
            if (known.slot != CellAttributes::Unread) {
                attributes.set(known.slot,
                    std::string_view(valueStart, static_cast<std::size_t>(p - valueStart)));
            }
            ++p;
        }
        const ValueKind kind = valueKind(attributes[CellAttributes::Type]);
        const bool keepsText = kind == ValueKind::Text;
        const std::size_t textStart = m_rowTexts.size();
        std::size_t paragraphs = 0;
        bool lowBytes = false;
        if (!selfClosing) {
            for (;;) {
                if (startsWith(p, end, "<text:p>")) {
                    const char *const paragraphStart = p + 8;
                    const char *q = paragraphStart;
                    bool entities = false;
                    for (;;) {
                        q = keepsText ? findTextStop<true>(q, end, lowBytes)
                                      : findTextStop<false>(q, end, lowBytes);
                        if (q >= end || *q != '&') {
                            break;
                        }
                        const std::size_t length = predefinedEntity(
                            std::string_view(q, static_cast<std::size_t>(end - q)));
                        if (length == 0) {
                            m_rowTexts.truncate(textStart);
                            return false;
                        }
                        entities = true;
                        q += length;
                    }
                    if (!startsWith(q, end, "</text:p>")) {
                        m_rowTexts.truncate(textStart);
                        return false;
                    }
                    if (keepsText) {
                        if (paragraphs > 0) {
                            m_rowTexts.push_back('\n');
                        }
                        const std::string_view paragraph(
                            paragraphStart, static_cast<std::size_t>(q - paragraphStart));
                        if (entities) {
                            appendResolved(m_rowTexts, paragraph);
                        } else {
                            m_rowTexts += paragraph;
                        }
                    }
                    ++paragraphs;
                    p = q + 9;
                } else if (startsWith(p, end, "<text:p/>")) {
                    if (keepsText && paragraphs > 0) {
                        m_rowTexts.push_back('\n');
                    }
                    ++paragraphs;
                    p += 9;
                } else if (covered ? startsWith(p, end, "</table:covered-table-cell>")
                                   : startsWith(p, end, "</table:table-cell>")) {
                    p += openSize + 2;
                    break;
                } else {
                    m_rowTexts.truncate(textStart);
                    return false;
                }
            }
        }
        // The views stay valid until the scanner reads on.
        m_scanner.skipLeaf(static_cast<std::size_t>(p - begin), openSize - 1);
        // One paragraph without tabs or line feeds (carriage returns and character references
        // take the scanner's path), not empty and with nothing to trim at either end: a text
        // that a sheet shows as it stands, which need not be looked at again when it is stored.
        bool plainText = false;
        if (keepsText && paragraphs == 1 && !lowBytes) {
            const std::string_view text = m_rowTexts.from(textStart);
            plainText = !text.empty() && isPlainEnd(text.front()) && isPlainEnd(text.back());
        }
        wholeCell(attributes, kind, textStart, paragraphs, plainText);
        return true;
    }

    // A cell attribute whose name is known, matched with the '="' after it.
    struct KnownAttribute
    {
        std::size_t size = 0; // of the name; 0 for none known
        unsigned bit = 0; // its own, to find it given twice
        CellAttributes::Slot slot = CellAttributes::Unread; // where it goes
    };

    // The known attribute whose name starts at p, or none. Told apart by their first eight
    // bytes, then compared whole.
    static KnownAttribute knownAttribute(const char *p, const char *end)
    {
        using Slot = CellAttributes::Slot;
        const auto room = static_cast<std::size_t>(end - p);
        if (room < 16) {
            return {};
        }
        auto is = [&](std::string_view name, unsigned bit, Slot slot) -> KnownAttribute {
            if (room > name.size() + 1 && std::memcmp(p + 8, name.data() + 8, name.size() - 8) == 0
                && p[name.size()] == '=' && p[name.size() + 1] == '"') {
                return { name.size(), bit, slot };
            }
            return {};
        };
        switch (loadEight(p)) {
        case firstEight("office:v"): {
            const KnownAttribute type = is("office:value-type", 1u << 0, Slot::Type);
            return type.size != 0 ? type : is("office:value", 1u << 1, Slot::Value);
        }
        case firstEight("calcext:"):
            return is("calcext:value-type", 1u << 2, Slot::Unread);
        case firstEight("table:st"):
            return is("table:style-name", 1u << 3, Slot::StyleName);
        case firstEight("table:nu"): {
            const KnownAttribute repeat =
                is("table:number-columns-repeated", 1u << 4, Slot::Repeat);
            if (repeat.size != 0) {
                return repeat;
            }
            const KnownAttribute spanned =
                is("table:number-columns-spanned", 1u << 5, Slot::Unread);
            return spanned.size != 0 ? spanned
                                     : is("table:number-rows-spanned", 1u << 6, Slot::Unread);
        }
        case firstEight("office:d"):
            return is("office:date-value", 1u << 7, Slot::DateValue);
        case firstEight("table:fo"):
            return is("table:formula", 1u << 8, Slot::Formula);
        case firstEight("office:b"):
            return is("office:boolean-value", 1u << 9, Slot::BooleanValue);
        case firstEight("office:t"):
            return is("office:time-value", 1u << 10, Slot::TimeValue);
        case firstEight("office:s"):
            return is("office:string-value", 1u << 11, Slot::Unread);
        case firstEight("office:c"):
            return is("office:currency", 1u << 12, Slot::Unread);
        default:
            return {};
        }
    }

    // Whether a text may start or end with the byte and still show as it stands: no blank or
    // control byte, and no byte of a character beyond ASCII (which may be one trimmed, or a soft
    // hyphen).
    static bool isPlainEnd(char c)
    {
        const auto byte = static_cast<unsigned char>(c);
        return byte > 0x20 && byte < 0x80;
    }

    static bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

    // A cell taken whole: a text cell's paragraphs (paragraphs of them) stand in the rows' texts
    // from textStart on.
    // plainText: the text is one that needs no conversion (Run::plain).
    void wholeCell(const CellAttributes &attributes, ValueKind kind, std::size_t textStart,
        std::size_t paragraphs, bool plainText = false)
    {
        Run run = cellRun(attributes, m_scanner.offset(), kind);
        if (kind == ValueKind::Text && paragraphs > 0) {
            run.text = true;
            run.plain = plainText;
            run.textStart = textStart;
            if (m_rowTexts.size() - run.textStart > 4 * limits::kMaxCellTextCharacters) {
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
        if (text::longerThan(m_rowTexts.from(run.textStart), limits::kMaxCellTextCharacters)) {
            refuseLongText(run.offset);
        }
        boundRowTexts(run.offset);
    }

    // The open rows' texts count once they are written out; a row of many long cells is refused
    // as they come, before the row is held whole.
    void boundRowTexts(std::uint64_t offset) const
    {
        if (m_decoder.textCharged() + m_rowTexts.size() > limits::kMaxSheetTextBytes) {
            refuseText(cellName(offset, m_tables.back().name));
        }
    }

    bool readsStyles() const { return m_pass != Pass::Tables; }

    bool readsTables() const { return m_pass != Pass::Styles; }

    bool startElement()
    {
        const std::string_view name = m_scanner.name();
        const std::size_t depth = m_scanner.depth();
        if (name == "style:style") {
            if (!readsStyles()) {
                return true;
            }
            if (m_pass == Pass::StylesAndTables && m_tableSeen) {
                return false;
            }
            startStyle(depth);
        } else if (name == "style:table-cell-properties") {
            if (readsStyles()) {
                cellProperties();
            }
        } else if (name == "table:table") {
            if (!readsTables()) {
                return true;
            }
            if (m_pass == Pass::StylesAndTables && !m_openStyles.empty()) {
                return false;
            }
            startTable(depth);
        } else if (name == "table:table-row") {
            if (!m_tables.empty()) {
                startRow(depth);
            }
        } else if (name == "table:table-cell" || name == "table:covered-table-cell") {
            if (!m_rows.empty() && m_rows.back().depth + 1 == depth) {
                startCell(depth);
            }
        } else if (name == "text:p") {
            if (!m_cells.empty() && m_cells.back().depth + 1 == depth) {
                OpenCell &cell = m_cells.back();
                if (cell.paragraphDepth == 0) {
                    if (cell.anyParagraph) {
                        cell.text.push_back('\n');
                    }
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
            if (m_openStyles.empty()) {
                enterStyles();
            }
        }
    }

    void startStyle(std::size_t depth)
    {
        const auto name = m_scanner.attribute("style:name");
        if (!name || !m_scanner.attribute("style:family")) {
            throw SpreadsheetError(std::string("A style in 'content.xml' has no ")
                + (name ? "family (style:family)" : "name (style:name)"));
        }
        m_styleEntries.push_back({ std::string(*name), std::nullopt });
        m_openStyles.push_back({ depth, m_styleEntries.size() - 1 });
    }

    // The first cell properties below a style decide its entry, for each open style.
    void cellProperties()
    {
        for (const OpenStyle &open : m_openStyles) {
            StyleEntry &entry = m_styleEntries[open.entry];
            if (!entry.style) {
                entry.style = cellPropertiesStyle(m_scanner.attribute("fo:background-color"));
            }
        }
    }

    // Once the outermost open style ends, its entries and those of the styles inside it take
    // effect in the order in which the styles began; a later one of a name replaces an earlier.
    void enterStyles()
    {
        for (StyleEntry &entry : m_styleEntries) {
            if (entry.style) {
                m_decoder._cellStylesByName.insert_or_assign(
                    std::move(entry.name), std::move(*entry.style));
            }
        }
        m_styleEntries.clear();
    }

    void startTable(std::size_t depth)
    {
        const auto name = m_scanner.attribute("table:name");
        if (!name) {
            throw SpreadsheetError("A table in 'content.xml' has no name (table:name)");
        }
        OpenTable table;
        table.name = std::string(text::trim(*name));
        table.depth = depth;
        SpreadsheetTable &entry = m_decoder.newTable(table.name);
        if (!m_tableSeen) {
            reserveFirstTable(*entry.cells);
        }
        m_tableSeen = true;
        m_tables.push_back(std::move(table));
    }

    // Room in the first table's cells for about twice what a part of the declared size holds in
    // the form spreadsheet programs write (some 130 bytes of XML a cell, a text byte for every
    // nine of XML), as the first table mostly holds the data. Without it the arrays start on the
    // heap in small pages, each faulted in on its own and copied as they grow; room reserved is
    // address space until it is written.
    void reserveFirstTable(SheetCells &cells)
    {
        if (const auto size = m_decoder._archive->declaredSize(kPart)) {
            const auto guess = static_cast<std::size_t>(std::min(*size, kMaxSizeGuess));
            cells.reserve(guess / 64, guess / 4, guess / 512, guess / 1024);
        }
    }

    void endTable()
    {
        const OpenTable &open = m_tables.back();
        m_decoder._normalizeTable(*m_decoder._tables.find(open.name), open.name);
        m_tables.pop_back();
    }

    void startRow(std::size_t depth)
    {
        if (m_rows.empty()) {
            m_rowTexts.clear();
            m_countTexts.clear();
        }
        OpenRow row;
        row.runs = std::move(m_spareRuns);
        row.depth = depth;
        row.offset = m_scanner.offset();
        const auto repeat = m_scanner.attribute("table:number-rows-repeated");
        row.repeat = repeatCount(repeat);
        if (!row.repeat) {
            row.repeatText = std::string(*repeat);
        }
        m_rows.push_back(std::move(row));
    }

    // The attributes of the current element that a cell's value, repeat and style come from.
    CellAttributes cellAttributes()
    {
        CellAttributes attributes;
        for (std::size_t i = 0; i < m_scanner.attributeCount(); ++i) {
            const CellAttributes::Slot slot = attributeSlot(m_scanner.attributeName(i));
            if (slot != CellAttributes::Unread) {
                attributes.set(slot, m_scanner.attributeValue(i));
            }
        }
        return attributes;
    }

    // The slot of a cell attribute of the name, Unread for one that is not read. Told apart by
    // their lengths first: a cell has a few attributes of many kinds.
    static CellAttributes::Slot attributeSlot(std::string_view name)
    {
        using Slot = CellAttributes::Slot;
        switch (name.size()) {
        case 12:
            return name == "office:value" ? Slot::Value : Slot::Unread;
        case 13:
            return name == "table:formula" ? Slot::Formula : Slot::Unread;
        case 16:
            return name == "table:style-name" ? Slot::StyleName : Slot::Unread;
        case 17:
            return name == "office:value-type" ? Slot::Type
                : name == "office:date-value"  ? Slot::DateValue
                : name == "office:time-value"  ? Slot::TimeValue
                                               : Slot::Unread;
        case 20:
            return name == "office:boolean-value" ? Slot::BooleanValue : Slot::Unread;
        case 29:
            return name == "table:number-columns-repeated" ? Slot::Repeat : Slot::Unread;
        default:
            return Slot::Unread;
        }
    }

    // A cell's run from its attributes; a value that is not a text's is written to the rows'
    // texts. kind is the cell's kind of value.
    Run cellRun(const CellAttributes &attributes, std::uint64_t offset, ValueKind kind)
    {
        Run run;
        run.offset = offset;
        if (kind != ValueKind::Text) {
            run.text = true;
            run.textStart = m_rowTexts.size();
            run.plain = appendTypedText(m_rowTexts, kind, attributes, offset, m_tables.back().name);
            run.textSize = m_rowTexts.size() - run.textStart;
            boundRowTexts(offset);
        }
        // A cell without a repeat count, the usual one, is one cell.
        run.count = 1;
        if (const auto repeatText = attributes[CellAttributes::Repeat]) {
            const auto repeat = text::parseInteger(*repeatText);
            run.countValid = repeat.has_value();
            if (repeat) {
                run.count = *repeat;
            } else {
                run.countTextStart = m_countTexts.size();
                run.countTextSize = repeatText->size();
                m_countTexts += *repeatText;
            }
        }
        const auto styleName = attributes[CellAttributes::StyleName];
        run.style = styleName ? styleNamed(*styleName) : m_defaultStyle;
        return run;
    }

    void startCell(std::size_t depth)
    {
        OpenCell cell;
        cell.depth = depth;
        const CellAttributes attributes = cellAttributes();
        const ValueKind kind = valueKind(attributes[CellAttributes::Type]);
        cell.textType = kind == ValueKind::Text;
        cell.run = cellRun(attributes, m_scanner.offset(), kind);
        m_cells.push_back(std::move(cell));
    }

    // The style of the name, or the default one; the last name looked up is remembered, as
    // neighbouring cells often share their style.
    const CellStyle *styleNamed(std::string_view name)
    {
        if (m_lastStyle && text::sameBytes(name, m_lastStyleName)) {
            return m_lastStyle;
        }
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
        if (run.countValid && run.count > 0) {
            row.columns = saturatingAdd(row.columns, static_cast<std::uint64_t>(run.count));
        } else if (!run.countValid) {
            row.columns = saturatingAdd(row.columns, 1);
        }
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
        if (hasValue) {
            row.kept = row.runs.size();
        }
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
                if (open->depth > m_tables[t].depth) {
                    earlier = &*open;
                }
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
                if (row.laterTables[k] == t) {
                    putRow(m_tables[t], row.laterRows[k]);
                }
            }
        }
        // The next row reuses the room of this one's runs.
        m_spareRuns = std::move(row.runs);
        m_spareRuns.clear();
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
                if (table.emptyRowsError.empty()) {
                    table.emptyRowsError = repeatError(row.repeatText, table.name);
                }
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
        auto rowName = [&open] { return "a row of the table '" + open.name + "'"; };
        if (!open.emptyRowsError.empty()) {
            throw SpreadsheetError(open.emptyRowsError);
        }
        if (open.emptyRows > 0) {
            m_decoder.chargeCells(open.emptyRows, rowName);
            cells.insertEmptyRows(static_cast<std::size_t>(open.emptyRows));
            open.rowsWritten += open.emptyRows;
            open.emptyRows = 0;
        }

        // The cells up to the last value; the empty ones after it are dropped with their colours.
        std::uint64_t length = 0;
        bool rowHasValue = false;
        for (std::size_t i = 0; i < row.kept; ++i) {
            const Run &run = row.runs[i];
            if (!run.countValid) {
                throw SpreadsheetError("The repeat count '"
                    + m_countTexts.substr(run.countTextStart, run.countTextSize) + "' of "
                    + cellName(run.offset, open.name) + " is not an integer");
            }
            const bool hasValue = run.hasValue();
            if (run.count > 0) {
                m_decoder.chargeCells(static_cast<std::uint64_t>(run.count),
                    [&] { return cellName(run.offset, open.name); });
                length += static_cast<std::uint64_t>(run.count);
                rowHasValue = rowHasValue || hasValue;
            }
            _countFilledColumn(table, static_cast<std::size_t>(length), hasValue);
        }
        if (!row.repeat) {
            throw SpreadsheetError(repeatError(row.repeatText, open.name));
        }
        if (*row.repeat > 0) {
            // Each copy is written out in full, cells and row alike.
            const auto copies = static_cast<std::uint64_t>(*row.repeat);
            m_decoder.chargeCells(copies, rowName);
            if (length > 0 && copies > limits::kMaxCells / length) {
                refuseCells(rowName());
            }
            m_decoder.chargeCells(copies * length, rowName);
            const CellStyle *lastStyle = nullptr;
            std::uint32_t lastEntry = 0;
            // The text of the row as it stands once, counted before any of it is written out.
            std::uint64_t rowTextBytes = 0;
            for (std::size_t i = 0; i < row.kept; ++i) {
                const Run &run = row.runs[i];
                if (run.count <= 0) {
                    continue;
                }
                const auto count = static_cast<std::size_t>(run.count);
                if (!run.text) {
                    cells.addEmpty(count);
                } else {
                    const std::string_view text = m_rowTexts.view(run.textStart, run.textSize);
                    const std::string_view shown =
                        run.plain ? text : sheetCellText(text, m_shownScratch);
                    const std::uint64_t bytes = shown.size() * static_cast<std::uint64_t>(count);
                    m_decoder.chargeText(bytes, [&] { return cellName(run.offset, open.name); });
                    rowTextBytes += bytes;
                    if (shown.empty()) {
                        cells.addEmpty(count);
                    } else {
                        for (std::size_t k = 0; k < count; ++k) {
                            cells.addPlainText(shown);
                        }
                    }
                }
                if (run.style != lastStyle) {
                    lastStyle = run.style;
                    lastEntry = paletteEntryOf(table, run.style);
                }
                cells.addStyle(lastEntry, count);
            }
            m_decoder.chargeText(rowTextBytes * (copies - 1), rowName);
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
    std::vector<Run> m_spareRuns;
    std::vector<OpenCell> m_cells;
    // The texts of the open rows' cells, back to back, and of their repeat counts that are not
    // integers.
    TextBuffer m_rowTexts;
    std::string m_countTexts;
    std::string m_shownScratch;

    std::string m_lastStyleName;
    const CellStyle *m_lastStyle = nullptr;
    // Looked up once: most cells have no style of their own.
    const CellStyle *const m_defaultStyle = &CellStyle::defaultStyle();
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
    if (!stream) {
        throw SpreadsheetError(
            "The part 'content.xml' is not well-formed XML: Expected a single root element");
    }
    return ContentPass(*this, pass, *stream).run();
}

} // namespace qv
