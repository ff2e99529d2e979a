#include "qv_text_p.h"
#include "qv_xml_scanner_p.h"
#include "qv_zip_archive_p.h"

#include <pkg_spreadsheet/qv_spreadsheet_error.h>

#include <array>
#include <atomic>
#include <cstring>

namespace qv {

namespace {

// Reads are small while the part is, so that a small part touches little fresh memory, and
// larger once it has proved large, for fewer calls per byte.
constexpr std::size_t kChunk = std::size_t(16) << 10;
constexpr std::size_t kLargeChunk = std::size_t(64) << 10;
constexpr std::uint64_t kLargeFrom = std::uint64_t(1) << 20;

// Character classes of the tag and text loops, one table lookup per byte.
enum : std::uint8_t {
    kNameStart = 1,
    kNameChar = 2,
    kSpace = 4,
    kValueStop =
        8, // ends or needs work in an attribute value: quotes, '<', '&', white space but ' '
    kTextStop = 16, // ends or needs work in text: '<', '&', '\r'
};

constexpr auto kClasses = [] {
    std::array<std::uint8_t, 256> table {};
    for (int c = 0; c < 256; ++c) {
        const bool start =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
        if (start) {
            table[c] |= kNameStart | kNameChar;
        }
        if ((c >= '0' && c <= '9') || c == '-' || c == '.') {
            table[c] |= kNameChar;
        }
    }
    for (unsigned char c : { ' ', '\t', '\n', '\r' }) {
        table[c] |= kSpace;
    }
    for (unsigned char c : { '"', '\'', '<', '&', '\t', '\n', '\r' }) {
        table[c] |= kValueStop;
    }
    for (unsigned char c : { '<', '&', '\r' }) {
        table[c] |= kTextStop;
    }
    return table;
}();

bool inClass(char c, std::uint8_t classes)
{
    return (kClasses[static_cast<unsigned char>(c)] & classes) != 0;
}

bool isSpace(char c)
{
    return inClass(c, kSpace);
}

bool isNameStart(char c)
{
    return inClass(c, kNameStart);
}

bool isNameChar(char c)
{
    return inClass(c, kNameChar);
}

// Bytes at the end that start a UTF-8 sequence the buffer does not yet hold whole.
std::size_t incompleteTail(const char *data, std::size_t size)
{
    for (std::size_t k = 1; k <= 3 && k <= size; ++k) {
        const auto b = static_cast<unsigned char>(data[size - k]);
        if ((b & 0xC0) == 0x80) {
            continue;
        }
        if (b < 0xC0) {
            return 0;
        }
        const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        return length > k ? k : 0;
    }
    return 0;
}

std::atomic<std::size_t> g_largestBuffer { 0 };

bool isXmlChar(std::uint32_t cp)
{
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF)
        || (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
}

} // namespace

XmlScanner::XmlScanner(std::function<std::size_t(char *, std::size_t)> source, std::string part)
    : m_source(std::move(source))
    , m_part(std::move(part))
{ }

void XmlScanner::fail(const std::string &what) const
{
    throw SpreadsheetError("The part '" + m_part + "' is not well-formed XML: " + what
        + " (at byte " + std::to_string(m_nodeOffset) + ")");
}

std::size_t XmlScanner::largestBuffer()
{
    return g_largestBuffer.load(std::memory_order_relaxed);
}

void XmlScanner::resetLargestBuffer()
{
    g_largestBuffer.store(0, std::memory_order_relaxed);
}

void XmlScanner::refuseLongNode() const
{
    if (m_inText && m_longText) {
        m_longText();
    }
    throw SpreadsheetError("The part '" + m_part + "' holds "
        + (m_inText ? std::string("a text") : std::string("a tag, comment or other node"))
        + " longer than " + std::to_string(limits::kMaxNodeBytes >> 20) + " MB (at byte "
        + std::to_string(m_nodeOffset) + "); it is refused as unsafe");
}

// Reads more bytes; false at the end of the source. Grows the buffer so that a node of any
// length is found in a number of reads logarithmic in its length. The buffer is never cleared:
// only the bytes read into it touch its memory, so a small part touches little of it.
void XmlScanner::skipByteOrderMark()
{
    // XML allows a UTF-8 document to begin with the byte-order mark, and some writers put it
    // there; it is not text before the root element.
    while (available() < 3 && fill()) { }
    if (available() >= 3 && std::memcmp(m_data + m_pos, "\xEF\xBB\xBF", 3) == 0) {
        m_pos += 3;
    }
}

bool XmlScanner::fill()
{
    if (m_eof) {
        return false;
    }
    std::size_t got = 0;
    if (m_chunks) {
        got = readChunk();
    } else {
        if (m_pos > 0) {
            std::memmove(m_buffer.data(), m_buffer.data() + m_pos, m_end - m_pos);
            m_consumed += m_pos;
            m_end -= m_pos;
            m_validated -= m_pos;
            m_pos = 0;
        }
        // What the buffer holds from its start on is all one node, which needs more: no node is
        // held beyond the bound, however far the part inflates.
        if (m_end >= limits::kMaxNodeBytes) {
            refuseLongNode();
        }
        // A piece long while what the buffer holds is small, twice what it holds beyond that.
        const std::size_t chunk = m_consumed >= kLargeFrom ? kLargeChunk : kChunk;
        const std::size_t size = m_end < chunk / 2 ? chunk : 2 * m_end;
        // Only the bytes held move.
        resizeBuffer(size);
        m_data = m_buffer.data();
        while (got == 0) {
            got = m_source(m_buffer.data() + m_end, m_buffer.size() - m_end);
            if (got == 0) {
                m_eof = true;
                break;
            }
        }
    }
    // Bytes the source checked need no check here, nor do the bytes held back from the last
    // read for an incomplete character when that read was checked too (the character goes on
    // in the same checked piece).
    const bool checked = got > 0 && m_sourceChecked && m_sourceChecked();
    const bool heldChecked = m_validated == m_end || m_lastReadChecked;
    m_lastReadChecked = checked;
    m_end += got;
    const std::size_t tail = m_eof ? 0 : incompleteTail(m_data + m_validated, m_end - m_validated);
    if (checked && heldChecked) {
        m_validated = m_end - tail;
        return true;
    }
    const std::string_view fresh(m_data + m_validated, m_end - tail - m_validated);
    const std::size_t bad = text::findInvalidUtf8(fresh);
    if (bad != std::string_view::npos) {
        m_nodeOffset = m_consumed + m_validated + bad;
        fail("the text is not valid UTF-8");
    }
    // XML allows no NUL character in any form; a whole-document parser would take one for the
    // end of the text, so it is refused here, where every byte of every part passes.
    if (const void *nul = std::memchr(fresh.data(), 0, fresh.size())) {
        m_nodeOffset = m_consumed + m_validated + (static_cast<const char *>(nul) - fresh.data());
        fail("the text holds a NUL character");
    }
    m_validated = m_end - tail;
    return got > 0;
}

// fill() from the chunk source: the bytes held (from m_pos on) go on in front of the next chunk,
// or for a node longer than the source carries, in the scanner's own buffer with the chunk after
// them. Leaves the bytes held from m_data on and returns how many follow them.
std::size_t XmlScanner::readChunk()
{
    const std::size_t held = m_end - m_pos;
    const char *const heldBytes = m_data + m_pos;
    const bool inBuffer = m_data == m_buffer.data();
    m_data = heldBytes;
    m_consumed += m_pos;
    m_validated -= m_pos;
    m_pos = 0;
    m_end = held;
    if (held <= m_maxCarry) {
        const std::string_view bytes = m_chunks(std::string_view(heldBytes, held));
        m_data = bytes.data();
        if (bytes.size() == held) {
            m_eof = true;
        }
        return bytes.size() - held;
    }
    // The held bytes first, as the chunk they lie in is given back for the next one.
    if (heldBytes != m_buffer.data()) {
        if (inBuffer) {
            std::memmove(m_buffer.data(), heldBytes, held);
        } else {
            resizeBuffer(held);
            std::memcpy(m_buffer.data(), heldBytes, held);
        }
    }
    m_data = m_buffer.data();
    // What the buffer holds from its start on is all one node, which needs more: no node is
    // held beyond the bound, however far the part inflates.
    if (held >= limits::kMaxNodeBytes) {
        refuseLongNode();
    }
    const std::string_view bytes = m_chunks({});
    if (bytes.empty()) {
        m_eof = true;
        return 0;
    }
    resizeBuffer(held + bytes.size());
    std::memcpy(m_buffer.data() + held, bytes.data(), bytes.size());
    m_data = m_buffer.data();
    return bytes.size();
}

// Gives the buffer room for at least size bytes, keeping those up to m_end.
void XmlScanner::resizeBuffer(std::size_t size)
{
    if (m_buffer.size() >= size) {
        return;
    }
    m_buffer.truncate(std::min(m_end, m_buffer.size()));
    m_buffer.reserveTail(size - m_buffer.size());
    m_buffer.commit(size - m_buffer.size());
    std::size_t largest = g_largestBuffer.load(std::memory_order_relaxed);
    while (size > largest
        && !g_largestBuffer.compare_exchange_weak(largest, size, std::memory_order_relaxed)) { }
}

// Offset (from m_pos) of the needle at or after from, reading more as needed; npos at the end.
std::size_t XmlScanner::find(std::string_view needle, std::size_t from)
{
    for (;;) {
        if (from + needle.size() <= available()) {
            const std::string_view view(m_data + m_pos, available());
            const std::size_t at = view.find(needle, from);
            if (at != std::string_view::npos) {
                return at;
            }
            from = available() - needle.size() + 1;
        }
        if (!fill()) {
            return std::string_view::npos;
        }
    }
}

void XmlScanner::pushName(std::string_view name)
{
    m_nameStarts.push_back(m_names.size());
    m_names.append(name);
}

std::string_view XmlScanner::topName() const
{
    return std::string_view(m_names).substr(m_nameStarts.back());
}

void XmlScanner::popName()
{
    m_names.resize(m_nameStarts.back());
    m_nameStarts.pop_back();
}

std::optional<std::string_view> XmlScanner::findAttribute(
    std::size_t begin, std::size_t end, std::string_view qualifiedName)
{
    for (std::size_t i = begin; i < end; ++i) {
        Attribute &attribute = m_attributes[i];
        if (!text::sameBytes(attribute.name, qualifiedName)) {
            continue;
        }
        if (attribute.plain) {
            return attribute.raw;
        }
        if (!attribute.decoded) {
            attribute.value.clear();
            decodeInto(attribute.raw, attribute.value, true);
            attribute.decoded = true;
        }
        return std::string_view(attribute.value);
    }
    return std::nullopt;
}

XmlScanner::Event XmlScanner::next()
{
    if (!m_started) {
        m_started = true;
        skipByteOrderMark();
    }
    if (m_pendingEnd) {
        m_pendingEnd = false;
        m_endName.assign(topName());
        popName();
        m_name = m_endName;
        m_depth = m_nameStarts.size();
        return Event::EndElement;
    }
    for (;;) {
        m_attributeCount = 0;
        if (available() == 0 && !fill()) {
            m_nodeOffset = m_consumed + m_pos;
            if (!m_rootSeen) {
                fail("Expected a single root element");
            }
            if (!m_nameStarts.empty()) {
                fail("the element '" + std::string(topName()) + "' is not closed");
            }
            return Event::End;
        }
        m_nodeOffset = m_consumed + m_pos;
        if (m_data[m_pos] != '<') {
            const Event event = textNode();
            if (m_nameStarts.empty()) {
                continue; // white space around the root element
            }
            return event;
        }
        if (available() < 2 && !fill()) {
            fail("the document ends inside a tag");
        }
        const char second = m_data[m_pos + 1];
        if (second == '/') {
            return endTag();
        }
        if (second == '?' || second == '!') {
            const Event event = markup();
            if (event == Event::End) {
                continue;
            }
            return event;
        }
        return startTag();
    }
}

XmlScanner::Event XmlScanner::textNode()
{
    m_inText = true;
    std::size_t end = find("<", 0);
    m_inText = false;
    if (end == std::string_view::npos) {
        end = available();
    }
    const std::string_view raw(m_data + m_pos, end);
    if (m_nameStarts.empty()) {
        for (char c : raw) {
            if (!isSpace(c)) {
                fail(m_rootSeen ? "text after the root element" : "text before the root element");
            }
        }
        m_pos += end;
        return Event::Text;
    }
    m_text.clear();
    decodeInto(raw, m_text, false);
    m_pos += end;
    m_depth = m_nameStarts.size();
    return Event::Text;
}

// Comments, processing instructions, CDATA sections and the document type declaration. Returns
// End for a node that is not handed out (the document type declaration).
XmlScanner::Event XmlScanner::markup()
{
    m_depth = m_nameStarts.size();
    auto startsWith = [this](std::string_view prefix) {
        while (available() < prefix.size()) {
            if (!fill()) {
                return false;
            }
        }
        return std::string_view(m_data + m_pos, prefix.size()) == prefix;
    };
    if (m_data[m_pos + 1] == '?') {
        const std::size_t end = find("?>", 2);
        if (end == std::string_view::npos) {
            fail("a processing instruction is not closed");
        }
        if (end == 2 || !isNameStart(m_data[m_pos + 2])) {
            fail("a processing instruction has no target");
        }
        m_pos += end + 2;
        return Event::ProcessingInstruction;
    }
    if (startsWith("<!--")) {
        const std::size_t end = find("-->", 4);
        if (end == std::string_view::npos) {
            fail("a comment is not closed");
        }
        m_pos += end + 3;
        return Event::Comment;
    }
    if (startsWith("<![CDATA[")) {
        if (m_nameStarts.empty()) {
            fail("character data outside the root element");
        }
        const std::size_t end = find("]]>", 9);
        if (end == std::string_view::npos) {
            fail("a CDATA section is not closed");
        }
        m_pos += end + 3;
        return Event::CData;
    }
    if (startsWith("<!DOCTYPE")) {
        if (m_rootSeen) {
            fail("a document type declaration after the root element");
        }
        skipDoctype();
        return Event::End;
    }
    fail("unknown markup after '<!'");
}

void XmlScanner::skipDoctype()
{
    // Up to the closing '>', over an internal subset in brackets and quoted literals.
    std::size_t i = 9;
    int brackets = 0;
    char quote = 0;
    for (;;) {
        if (i >= available() && !fill()) {
            fail("the document type declaration is not closed");
        }
        if (i >= available()) {
            continue;
        }
        const char c = m_data[m_pos + i];
        ++i;
        if (quote) {
            if (c == quote) {
                quote = 0;
            }
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[') {
            ++brackets;
        } else if (c == ']') {
            --brackets;
        } else if (c == '>' && brackets <= 0) {
            m_pos += i;
            return;
        }
    }
}

XmlScanner::Event XmlScanner::endTag()
{
    if (m_nameStarts.empty()) {
        const std::size_t end = find(">", 2);
        if (end == std::string_view::npos) {
            fail("the document ends inside an end tag");
        }
        const std::string_view tag = endTagName(std::string_view(m_data + m_pos + 2, end - 2));
        fail("the end tag '" + std::string(tag) + "' closes no element");
    }
    std::size_t p = 0;
    if (!closeTag(m_data + m_pos, available(), p, topName())) {
        if (find(">", 2) == std::string_view::npos) {
            fail("the document ends inside an end tag");
        }
        closeTag(m_data + m_pos, available(), p, topName());
    }
    m_name = std::string_view(m_data + m_pos + 2, topName().size());
    m_depth = m_nameStarts.size() - 1;
    popName();
    m_pos += p;
    return Event::EndElement;
}

// The name of an end tag from what stands between '</' and '>'.
std::string_view XmlScanner::endTagName(std::string_view inner) const
{
    while (!inner.empty() && isSpace(inner.back())) {
        inner.remove_suffix(1);
    }
    if (inner.empty() || !isNameStart(inner.front())) {
        fail("an end tag without a name");
    }
    for (char c : inner) {
        if (!isNameChar(c)) {
            fail("an end tag with an invalid name");
        }
    }
    return inner;
}

void XmlScanner::checkEndTag(std::string_view tag, std::string_view open) const
{
    if (tag != open) {
        fail("the end tag '" + std::string(tag) + "' does not match '" + std::string(open) + "'");
    }
}

XmlScanner::Event XmlScanner::startTag()
{
    StartTag tag;
    m_attributeCount = 0;
    if (!parseStartTag(m_data + m_pos, available(), m_attributes, m_attributeCount, 0, tag)) {
        // The tag runs past the buffer: read up to its end, then parse it once more.
        const std::size_t size = findTagEnd() + 1;
        m_attributeCount = 0;
        if (!parseStartTag(m_data + m_pos, size, m_attributes, m_attributeCount, 0, tag)) {
            fail("the document ends inside a tag");
        }
    }
    m_name = tag.name;
    m_rootSeen = true;
    pushName(m_name);
    m_depth = m_nameStarts.size();
    m_pendingEnd = tag.selfClosing;
    m_pos += tag.end;
    return Event::StartElement;
}

// Offset of the '>' that ends the start tag at m_pos (outside quoted values), reading as needed.
std::size_t XmlScanner::findTagEnd()
{
    std::size_t i = 1;
    char quote = 0;
    for (;;) {
        if (i >= available()) {
            if (!fill()) {
                fail("the document ends inside a tag");
            }
            continue;
        }
        const char *data = m_data + m_pos;
        const std::size_t size = available();
        while (i < size) {
            const char c = data[i];
            if (quote) {
                const void *hit = std::memchr(data + i, quote, size - i);
                if (!hit) {
                    i = size;
                    break;
                }
                i = static_cast<std::size_t>(static_cast<const char *>(hit) - data) + 1;
                quote = 0;
                continue;
            }
            if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                return i;
            }
            ++i;
        }
    }
}

// Parses the start tag at data[0] == '<' in one pass over at most size bytes: its name, and its
// attributes into attributes from count on (count grows; duplicates are looked for from first
// on). Returns false when the tag goes on past size, true when it is whole; throws when it is
// not well-formed.
bool XmlScanner::parseStartTag(const char *data, std::size_t size,
    std::vector<Attribute> &attributes, std::size_t &count, std::size_t first, StartTag &tag)
{
    std::size_t p = 1;
    if (p >= size) {
        return false;
    }
    if (!isNameStart(data[p])) {
        fail("a tag without a valid name");
    }
    while (p < size && isNameChar(data[p])) {
        ++p;
    }
    if (p >= size) {
        return false;
    }
    const std::string_view name(data + 1, p - 1);
    if (m_nameStarts.empty() && m_rootSeen) {
        failAbout("a second root element '", name, "'");
    }

    std::size_t n = count; // a local, so that stores into the attributes need not reload it
    for (;;) {
        const std::size_t before = p;
        while (p < size && isSpace(data[p])) {
            ++p;
        }
        if (p >= size) {
            return false;
        }
        if (data[p] == '>') {
            tag.selfClosing = false;
            tag.end = p + 1;
            break;
        }
        if (data[p] == '/') {
            if (p + 1 >= size) {
                return false;
            }
            if (data[p + 1] != '>') {
                failAbout("'/' inside the tag '", name, "'");
            }
            tag.selfClosing = true;
            tag.end = p + 2;
            break;
        }
        if (p == before || !isNameStart(data[p])) {
            failAbout("an invalid attribute in the tag '", name, "'");
        }
        const std::size_t nameStart = p;
        while (p < size && isNameChar(data[p])) {
            ++p;
        }
        const std::string_view attributeName(data + nameStart, p - nameStart);
        while (p < size && isSpace(data[p])) {
            ++p;
        }
        if (p >= size) {
            return false;
        }
        if (data[p] != '=') {
            failAbout("the attribute '", attributeName, "' has no value");
        }
        ++p;
        while (p < size && isSpace(data[p])) {
            ++p;
        }
        if (p >= size) {
            return false;
        }
        if (data[p] != '"' && data[p] != '\'') {
            failAbout("the value of the attribute '", attributeName, "' is not quoted");
        }
        const char quote = data[p];
        const std::size_t valueStart = ++p;
        bool plain = true;
        for (;;) {
            while (p < size && !inClass(data[p], kValueStop)) {
                ++p;
            }
            if (p >= size) {
                return false;
            }
            const char c = data[p];
            if (c == quote) {
                break;
            }
            if (c == '<') {
                failAbout("'<' in the value of the attribute '", attributeName, "'");
            }
            if (c != '"' && c != '\'') {
                plain = false;
            }
            ++p;
        }
        if (attributes.size() <= n) {
            attributes.emplace_back();
        }
        Attribute *const slots = attributes.data();
        for (std::size_t k = first; k < n; ++k) {
            if (text::sameBytes(slots[k].name, attributeName)) {
                failAbout("the attribute '", attributeName, "' is given twice");
            }
        }
        Attribute &attribute = slots[n++];
        attribute.name = attributeName;
        attribute.raw = std::string_view(data + valueStart, p - valueStart);
        attribute.plain = plain;
        attribute.decoded = false;
        ++p;
    }
    count = n;
    tag.name = name;
    return true;
}

// fail() with a name in quotes, out of line so that the loops that call it keep their registers.
[[gnu::cold, gnu::noinline]] void XmlScanner::failAbout(
    const char *before, std::string_view name, const char *after) const
{
    fail(before + std::string(name) + after);
}

bool XmlScanner::tryLeafElement()
{
    // Only inside the root element, whose end is always a later node, and only from bytes
    // fill() has checked as UTF-8.
    if (m_pendingEnd || m_nameStarts.empty() || m_validated < m_pos + 2) {
        return false;
    }
    const char *data = m_data + m_pos;
    if (data[0] != '<' || !isNameStart(data[1])) {
        return false;
    }
    const std::uint64_t offset = m_nodeOffset;
    m_nodeOffset = m_consumed + m_pos;
    if (!parseLeaf(data, m_validated - m_pos)) {
        m_nodeOffset = offset;
        return false;
    }
    return true;
}

// tryLeafElement() over the size bytes at data == m_data + m_pos.
bool XmlScanner::parseLeaf(const char *data, std::size_t size)
{
    const std::uint64_t start = m_nodeOffset;
    StartTag element;
    std::size_t attributeCount = 0;
    if (!parseStartTag(data, size, m_leafAttributes, attributeCount, 0, element)) {
        return false;
    }
    const std::size_t elementAttributes = attributeCount;
    m_childCount = 0;
    m_leafText.clear();
    std::size_t p = element.end;
    if (!element.selfClosing) {
        for (;;) {
            if (p + 1 >= size || data[p] != '<') {
                return false;
            }
            m_nodeOffset = start + p;
            if (data[p + 1] == '/') {
                if (!closeTag(data, size, p, element.name)) {
                    return false;
                }
                break;
            }
            if (!isNameStart(data[p + 1])) {
                return false;
            }
            StartTag tag;
            const std::size_t attributeBegin = attributeCount;
            if (!parseStartTag(
                    data + p, size - p, m_leafAttributes, attributeCount, attributeBegin, tag)) {
                return false;
            }
            p += tag.end;
            if (m_children.size() <= m_childCount) {
                m_children.emplace_back();
            }
            LeafChild &child = m_children[m_childCount++];
            child.name = tag.name;
            child.attributeBegin = attributeBegin;
            child.attributeEnd = attributeCount;
            child.textSize = 0;
            child.textDecoded = false;
            if (tag.selfClosing) {
                continue;
            }
            // The text up to the next '<', which must open the child's end tag.
            std::size_t q = p;
            bool plain = true;
            for (;;) {
                while (q < size && !inClass(data[q], kTextStop)) {
                    ++q;
                }
                if (q >= size) {
                    return false;
                }
                if (data[q] == '<') {
                    break;
                }
                plain = false;
                ++q;
            }
            if (q + 1 >= size || data[q + 1] != '/') {
                return false;
            }
            if (plain) {
                child.textStart = m_pos + p;
                child.textSize = q - p;
            } else {
                m_nodeOffset = start + p;
                child.textStart = m_leafText.size();
                decodeInto(std::string_view(data + p, q - p), m_leafText, false);
                child.textSize = m_leafText.size() - child.textStart;
                child.textDecoded = true;
            }
            p = q;
            m_nodeOffset = start + p;
            if (!closeTag(data, size, p, tag.name)) {
                return false;
            }
        }
    }
    std::swap(m_attributes, m_leafAttributes);
    m_attributeCount = elementAttributes;
    m_name = element.name;
    m_depth = m_nameStarts.size();
    m_nodeOffset = start;
    m_pos += p;
    return true;
}

// Checks the end tag at data[p] (which starts '</') against the name of the element it must
// close and moves p past it; false when it is not wholly in the size bytes.
bool XmlScanner::closeTag(
    const char *data, std::size_t size, std::size_t &p, std::string_view open) const
{
    const std::size_t nameEnd = p + 2 + open.size();
    if (nameEnd < size && data[nameEnd] == '>'
        && text::sameBytes(std::string_view(data + p + 2, open.size()), open)) {
        p = nameEnd + 1;
        return true;
    }
    return closeOtherTag(data, size, p, open);
}

// closeTag() for an end tag with white space before its '>', or one that does not match.
[[gnu::noinline]] bool XmlScanner::closeOtherTag(
    const char *data, std::size_t size, std::size_t &p, std::string_view open) const
{
    const void *close = std::memchr(data + p + 2, '>', size - p - 2);
    if (!close) {
        return false;
    }
    const std::size_t end = static_cast<std::size_t>(static_cast<const char *>(close) - data);
    checkEndTag(endTagName(std::string_view(data + p + 2, end - p - 2)), open);
    p = end + 1;
    return true;
}

std::string_view XmlScanner::childText(std::size_t index) const
{
    const LeafChild &child = m_children[index];
    if (child.textDecoded) {
        return std::string_view(m_leafText).substr(child.textStart, child.textSize);
    }
    return std::string_view(m_data + child.textStart, child.textSize);
}

std::optional<std::string_view> XmlScanner::childAttribute(
    std::size_t index, std::string_view qualifiedName)
{
    const LeafChild &child = m_children[index];
    return findAttribute(child.attributeBegin, child.attributeEnd, qualifiedName);
}

void XmlScanner::decodeInto(std::string_view raw, std::string &out, bool attribute)
{
    // In text, a carriage return directly followed by a line feed is one line feed once the
    // references are resolved, so that "&#13;&#10;" reads as a line end written out does. Only a
    // carriage return from a reference can stand in out: written ones are line feeds already.
    const std::size_t start = out.size();
    auto lineFeed = [&] {
        if (!attribute && out.size() > start && out.back() == '\r') {
            out.back() = '\n';
        } else {
            out.push_back('\n');
        }
    };
    std::size_t i = 0;
    while (i < raw.size()) {
        std::size_t next = i;
        while (next < raw.size() && raw[next] != '&' && raw[next] != '\r'
            && !(attribute && (raw[next] == '\n' || raw[next] == '\t'))) {
            ++next;
        }
        // A line feed written out after a carriage return from a reference.
        if (next > i && raw[i] == '\n' && !attribute) {
            lineFeed();
            ++i;
        }
        out.append(raw.data() + i, next - i);
        i = next;
        if (i == raw.size()) {
            break;
        }
        const char c = raw[i];
        if (c == '\r') {
            // A line end is one line feed; in an attribute value every white-space character is
            // one blank.
            if (attribute) {
                out.push_back(' ');
            } else {
                lineFeed();
            }
            i += (i + 1 < raw.size() && raw[i + 1] == '\n') ? 2 : 1;
            continue;
        }
        if (c == '\n' || c == '\t') {
            out.push_back(' ');
            ++i;
            continue;
        }
        const std::size_t semicolon = raw.find(';', i);
        if (semicolon == std::string_view::npos || semicolon - i > 12) {
            fail("an '&' that starts no entity");
        }
        const std::string_view entity = raw.substr(i + 1, semicolon - i - 1);
        if (entity == "lt") {
            out.push_back('<');
        } else if (entity == "gt") {
            out.push_back('>');
        } else if (entity == "amp") {
            out.push_back('&');
        } else if (entity == "apos") {
            out.push_back('\'');
        } else if (entity == "quot") {
            out.push_back('"');
        } else if (entity.size() >= 2 && entity[0] == '#') {
            const bool hex = entity[1] == 'x';
            const std::string_view digits = entity.substr(hex ? 2 : 1);
            if (digits.empty()) {
                fail("an empty character reference");
            }
            std::uint32_t cp = 0;
            for (char d : digits) {
                int value;
                if (d >= '0' && d <= '9') {
                    value = d - '0';
                } else if (hex && d >= 'a' && d <= 'f') {
                    value = d - 'a' + 10;
                } else if (hex && d >= 'A' && d <= 'F') {
                    value = d - 'A' + 10;
                } else {
                    fail("an invalid character reference '&" + std::string(entity) + ";'");
                }
                cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(value);
                if (cp > 0x10FFFF) {
                    fail("a character reference beyond Unicode");
                }
            }
            if (!isXmlChar(cp)) {
                fail("a character reference to a character XML does not allow");
            }
            if (cp == '\n') {
                lineFeed();
            } else {
                text::appendUtf8(out, cp);
            }
        } else {
            fail("the unknown entity '&" + std::string(entity) + ";'");
        }
        i = semicolon + 1;
    }
}

} // namespace qv
