#pragma once

#include "qv_flat_buffer_p.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// A pull scanner over an XML document that arrives in pieces (a zip entry as it inflates). It
// checks well-formedness as it goes (one root element, nested tags, quoted attributes, known
// entities, valid UTF-8), resolves entities and line ends, and hands out one node at a time.
// Views it returns stay valid until the next call of next() or tryLeafElement().
class XmlScanner
{
public:
    enum class Event { StartElement, EndElement, Text, CData, Comment, ProcessingInstruction, End };

    // source fills up to size bytes and returns how many, 0 at the end. part names the document
    // in error messages.
    XmlScanner(std::function<std::size_t(char *, std::size_t)> source, std::string part);

    // The next node. Throws SpreadsheetError when the document is not well-formed.
    Event next();

    // Consumes, at the current position, one whole element of the compact form
    //   <name attrs/>   or   <name attrs>CHILD*</name>
    //   with CHILD = <cname cattrs/> | <cname cattrs>TEXT</cname>
    // (a worksheet cell such as <c r="B7" t="s"><v>12</v></c>) in one call, with the checks and
    // decoding of the node-by-node path. Returns true when it did: name() and attribute() then
    // describe the element as after its StartElement, childCount(), childName(), childText() and
    // childAttribute() its children in order, and depth() is unchanged (the element was opened and
    // closed). Returns false and consumes nothing for any other shape (text or white space
    // between or around children, grandchildren, comments, CDATA, processing instructions, a
    // pending end of a self-closed element, outside the root element) or when the element is not
    // wholly in the buffer yet: the caller then goes on with next(), and name(), attribute(),
    // text(), depth() and offset() still describe the last node. Throws SpreadsheetError, with the
    // same message and offset, for a fault that next() would reject there (bad names or attributes,
    // an unknown entity in text, a mismatched end tag); entities in attribute values are resolved,
    // and rejected, when asked for, as after next().
    bool tryLeafElement();
    // For a caller that takes the simplest elements itself: the bytes from the current position
    // that tryLeafElement() would look at (checked as UTF-8), empty where it would not look.
    std::string_view leafBytes() const;
    // Consumes a leaf element the caller found at the start of leafBytes(): length bytes, whose
    // name is the nameLength bytes after its '<'. The caller answers for the element being one
    // that tryLeafElement() takes with no fault, with no entity, character reference or line end
    // to resolve. name() and depth() are then as after tryLeafElement(); the element's attributes
    // and children are not kept.
    void skipLeaf(std::size_t length, std::size_t nameLength);

    std::size_t childCount() const { return m_childCount; }

    std::string_view childName(std::size_t index) const { return m_children[index].name; }

    // Text of a child, entities and line ends resolved as for a Text event; empty when the child
    // has no text (next() would give no Text event for it).
    std::string_view childText(std::size_t index) const;
    std::optional<std::string_view> childAttribute(
        std::size_t index, std::string_view qualifiedName);

    // Qualified name of the element of a StartElement or EndElement event.
    std::string_view name() const { return m_name; }

    // Attribute of the element of a StartElement event by qualified name, entities resolved.
    std::optional<std::string_view> attribute(std::string_view qualifiedName)
    {
        return findAttribute(0, m_attributeCount, qualifiedName);
    }

    // The same attributes one by one, in the order written: a reader that wants several of them
    // looks at each once.
    std::size_t attributeCount() const { return m_attributeCount; }

    std::string_view attributeName(std::size_t index) const { return m_attributes[index].name; }

    std::string_view attributeValue(std::size_t index)
    {
        const Attribute &attribute = m_attributes[index];
        return attribute.plain ? attribute.raw : *findAttribute(index, index + 1, attribute.name);
    }

    // Text of a Text event, entities and line ends resolved.
    const std::string &text() const { return m_text; }

    // Elements open after the event (a StartElement counts its own element).
    std::size_t depth() const { return m_depth; }

    // Byte offset in the document where the current node starts.
    std::uint64_t offset() const { return m_nodeOffset; }

    const std::string &part() const { return m_part; }

    [[noreturn]] void fail(const std::string &what) const;

    // Called when a text node grows past limits::kMaxNodeBytes, before the scanner refuses it as
    // a node too long: a reader that knows whose text it is throws its own error from there.
    void setLongTextHandler(std::function<void()> handler) { m_longText = std::move(handler); }

    // Tells, after each read of the source, whether the bytes it gave are known to be valid
    // UTF-8 without a NUL character, whole characters with what the source gives before and
    // after them (checked where they were made): the scanner then does not check them again.
    void setSourceChecks(std::function<bool()> lastReadChecked)
    {
        m_sourceChecked = std::move(lastReadChecked);
    }

    // Reads the source's bytes in place instead of through the source given to the constructor:
    // next returns the bytes after those it gave last, with carry (at most maxCarry bytes, the
    // unread end of what it gave before) copied in front of them, and only carry at the end
    // (ZipArchive::Reader::readInPlace()). A node longer than maxCarry that runs past the end of
    // what next gave is read into the scanner's own buffer.
    void setChunkSource(
        std::function<std::string_view(std::string_view)> next, std::size_t maxCarry)
    {
        m_chunks = std::move(next);
        m_maxCarry = maxCarry;
    }

    // The largest buffer any scanner of the process has held, in bytes, since the last reset:
    // what one node can make the reader hold (for the tests).
    static std::size_t largestBuffer();
    static void resetLargestBuffer();

private:
    struct Attribute
    {
        std::string_view name;
        std::string_view raw;
        bool plain = false; // nothing in raw to resolve
        bool decoded = false;
        std::string value;
    };

    struct StartTag
    {
        std::string_view name;
        std::size_t end = 0; // just past the closing '>'
        bool selfClosing = false;
    };

    struct LeafChild
    {
        std::string_view name;
        std::size_t textStart = 0; // in m_leafText when decoded, else in m_data
        std::size_t textSize = 0;
        bool textDecoded = false;
        std::size_t attributeBegin = 0;
        std::size_t attributeEnd = 0;
    };

    bool fill();
    void skipByteOrderMark();
    std::size_t readChunk();
    void resizeBuffer(std::size_t size);
    [[noreturn]] void refuseLongNode() const;

    std::size_t available() const { return m_end - m_pos; }

    std::size_t find(std::string_view needle, std::size_t from);
    Event startTag();
    bool parseStartTag(const char *data, std::size_t size, std::vector<Attribute> &attributes,
        std::size_t &count, std::size_t first, StartTag &tag);
    std::size_t findTagEnd();
    Event endTag();
    std::string_view endTagName(std::string_view inner) const;
    void checkEndTag(std::string_view tag, std::string_view open) const;
    bool closeTag(const char *data, std::size_t size, std::size_t &p, std::string_view open) const;
    bool closeOtherTag(
        const char *data, std::size_t size, std::size_t &p, std::string_view open) const;
    [[noreturn]] void failAbout(const char *before, std::string_view name, const char *after) const;
    bool parseLeaf(const char *data, std::size_t size);
    std::optional<std::string_view> findAttribute(
        std::size_t begin, std::size_t end, std::string_view qualifiedName);
    Event textNode();
    Event markup();
    void skipDoctype();
    void decodeInto(std::string_view raw, std::string &out, bool attribute);
    void pushName(std::string_view name);
    std::string_view topName() const;
    void popName();

    std::function<std::size_t(char *, std::size_t)> m_source;
    std::string m_part;
    FlatBuffer<char> m_buffer; // its size is the room to read into
    const char *m_data = nullptr; // the bytes scanned: m_buffer's, or those of the chunk source
    std::function<std::string_view(std::string_view)> m_chunks;
    std::size_t m_maxCarry = 0;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    std::size_t m_validated = 0;
    bool m_eof = false;
    std::uint64_t m_consumed = 0; // bytes dropped from the front of the buffer
    std::uint64_t m_nodeOffset = 0;
    bool m_inText = false; // reading a text node
    std::function<void()> m_longText;
    std::function<bool()> m_sourceChecked;
    bool m_lastReadChecked = false;

    std::string m_names; // open element names, back to back
    std::vector<std::size_t> m_nameStarts;
    bool m_started = false; // next() was called
    bool m_rootSeen = false;
    bool m_pendingEnd = false;
    std::size_t m_depth = 0;

    std::string_view m_name;
    std::string m_endName;
    std::string m_text;
    std::vector<Attribute> m_attributes;
    std::size_t m_attributeCount = 0;

    // Scratch of tryLeafElement(), swapped with m_attributes when an element is taken whole so
    // that a failed try leaves the last event's attributes alone.
    std::vector<Attribute> m_leafAttributes;
    std::vector<LeafChild> m_children;
    std::size_t m_childCount = 0;
    std::string m_leafText;
};

// Called once a cell on the hot path of a worksheet: defined here to be inlined.
inline std::string_view XmlScanner::leafBytes() const
{
    if (m_pendingEnd || m_nameStarts.empty() || m_validated < m_pos + 2) {
        return {};
    }
    return { m_data + m_pos, m_validated - m_pos };
}

inline void XmlScanner::skipLeaf(std::size_t length, std::size_t nameLength)
{
    m_attributeCount = 0;
    m_childCount = 0;
    m_name = std::string_view(m_data + m_pos + 1, nameLength);
    m_depth = m_nameStarts.size();
    m_nodeOffset = m_consumed + m_pos;
    m_pos += length;
}

} // namespace qv
