#pragma once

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
// Views it returns stay valid until the next call of next().
class XmlScanner
{
public:
    enum class Event { StartElement, EndElement, Text, CData, Comment, ProcessingInstruction, End };

    // source fills up to size bytes and returns how many, 0 at the end. part names the document
    // in error messages.
    XmlScanner(std::function<std::size_t(char *, std::size_t)> source, std::string part);

    // The next node. Throws SpreadsheetError when the document is not well-formed.
    Event next();

    // Qualified name of the element of a StartElement or EndElement event.
    std::string_view name() const { return m_name; }
    // Attribute of the element of a StartElement event by qualified name, entities resolved.
    std::optional<std::string_view> attribute(std::string_view qualifiedName);
    // Text of a Text event, entities and line ends resolved.
    const std::string &text() const { return m_text; }
    // Elements open after the event (a StartElement counts its own element).
    std::size_t depth() const { return m_depth; }
    // Byte offset in the document where the current node starts.
    std::uint64_t offset() const { return m_nodeOffset; }
    const std::string &part() const { return m_part; }

    [[noreturn]] void fail(const std::string &what) const;

private:
    struct Attribute
    {
        std::string_view name;
        std::string_view raw;
        bool decoded = false;
        std::string value;
    };

    bool fill();
    std::size_t available() const { return m_end - m_pos; }
    std::size_t find(std::string_view needle, std::size_t from);
    Event startTag();
    Event endTag();
    Event textNode();
    Event markup();
    void skipDoctype();
    void decodeInto(std::string_view raw, std::string &out, bool attribute);
    void pushName(std::string_view name);
    std::string_view topName() const;
    void popName();

    std::function<std::size_t(char *, std::size_t)> m_source;
    std::string m_part;
    std::string m_buffer;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    std::size_t m_validated = 0;
    bool m_eof = false;
    std::uint64_t m_consumed = 0; // bytes dropped from the front of the buffer
    std::uint64_t m_nodeOffset = 0;

    std::string m_names;                 // open element names, back to back
    std::vector<std::size_t> m_nameStarts;
    bool m_rootSeen = false;
    bool m_pendingEnd = false;
    std::size_t m_depth = 0;

    std::string_view m_name;
    std::string m_endName;
    std::string m_text;
    std::vector<Attribute> m_attributes;
    std::size_t m_attributeCount = 0;
};

} // namespace qv
