/*
 * Turns the bytes of one part into a pugixml tree and answers lookups by name in such a tree. The
 * bytes first pass through the streaming scanner, which throws on what it refuses, and only then
 * does pugixml build its nodes. The lookups keep no state and hand back pugixml handles into the
 * tree, so their results hold only as long as the document does.
 */
#include "qv_text_p.h"
#include "qv_xml_document_p.h"
#include "qv_xml_scanner_p.h"
#include "qv_zip_archive_p.h"

#include <pkg_spreadsheet/qv_spreadsheet_error.h>

#include <algorithm>
#include <cstring>

namespace qv::xml {

namespace {

// Walks the whole part with the scanner that streams the large parts, resolving every
// attribute, so that a part read whole is refused for what a streamed one is: the document
// parser takes a reference to an undeclared entity, or a bare '&', as text. Counts the nodes the
// parser would make a tree of and refuses a part with more than the bound.
void checkAsStreamed(const std::string &bytes, const std::string &part)
{
    std::uint64_t nodes = 0;
    std::size_t taken = 0;
    XmlScanner scanner(
        [&](char *buffer, std::size_t size) {
            // Once everything is handed over, count is 0, which the scanner takes as the end of
            // the source.
            const std::size_t count = std::min(size, bytes.size() - taken);
            std::memcpy(buffer, bytes.data() + taken, count);
            taken += count;
            return count;
        },
        part);
    for (XmlScanner::Event event = scanner.next(); event != XmlScanner::Event::End;
         event = scanner.next()) {
        // An end event counts as one too, also for a self-closing tag: <a b="1"/> adds 2 at its
        // start and 1 at its end. The check on the sum comes before pugixml allocates its tree.
        nodes += 1 + (event == XmlScanner::Event::StartElement ? scanner.attributeCount() : 0);
        if (nodes > limits::kMaxDocumentNodes)
            throw SpreadsheetError("The part '" + part + "' holds more than "
                + std::to_string(limits::kMaxDocumentNodes)
                + " XML nodes; it is refused as unsafe");
        if (event != XmlScanner::Event::StartElement)
            continue;
        // The value itself is dropped; the call matters for what it throws on a bad reference, as
        // parsing the tag leaves references unresolved.
        for (std::size_t i = 0; i < scanner.attributeCount(); ++i)
            scanner.attributeValue(i);
    }
}

} // namespace

// The tree points into bytes, so the caller must keep that string alive and unchanged as long as
// document is in use.
void load(pugi::xml_document &document, std::string &bytes, const std::string &part)
{
    // This must come first, because the in-place parse below writes into the same bytes.
    checkAsStreamed(bytes, part);
    const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_comments
        | pugi::parse_pi | pugi::parse_declaration | pugi::parse_doctype;
    const pugi::xml_parse_result result =
        document.load_buffer_inplace(bytes.data(), bytes.size(), options, pugi::encoding_utf8);
    // The options keep comments, the declaration and the like as nodes beside the root, so only
    // elements are counted.
    std::size_t roots = 0;
    for (const pugi::xml_node &child : document.children()) {
        if (child.type() == pugi::node_element)
            ++roots;
    }
    if (!result) {
        if (result.status == pugi::status_no_document_element)
            throw SpreadsheetError(
                "The part '" + part + "' is not well-formed XML: Expected a single root element");
        throw SpreadsheetError("The part '" + part + "' is not well-formed XML: "
            + result.description() + " (at byte " + std::to_string(result.offset) + ")");
    }
    if (roots != 1)
        throw SpreadsheetError(
            "The part '" + part + "' is not well-formed XML: Expected a single root element");
}

namespace {

// Pre-order walk over the elements below `node` called `name`, without recursion, so that deep
// nesting cannot exhaust the stack. `visit` returns false to stop the walk.
template <class Visit>
void walkDescendants(const pugi::xml_node &node, const char *name, Visit visit)
{
    // Starting at the first child means node itself is never a match, and an empty node ends the
    // walk at once.
    pugi::xml_node current = node.first_child();
    while (current) {
        if (current.type() == pugi::node_element && std::strcmp(current.name(), name) == 0
            && !visit(current))
            return;
        // A match is entered as well, so matches nested in one another are all reached.
        if (current.first_child()) {
            current = current.first_child();
            continue;
        }
        // Climbs to the nearest ancestor with a next sibling: in <r><a><b/></a><c/></r>, the walk
        // from b goes up to a and on to c. Stopping at node keeps its own siblings out.
        while (current && !current.next_sibling() && current != node)
            current = current.parent();
        if (!current || current == node)
            break;
        current = current.next_sibling();
    }
}

} // namespace

std::vector<pugi::xml_node> descendants(const pugi::xml_node &node, const char *name)
{
    std::vector<pugi::xml_node> result;
    walkDescendants(node, name, [&result](const pugi::xml_node &found) {
        result.push_back(found);
        return true;
    });
    return result;
}

pugi::xml_node firstDescendant(const pugi::xml_node &node, const char *name)
{
    pugi::xml_node first;
    walkDescendants(node, name, [&first](const pugi::xml_node &found) {
        first = found;
        // The first match ends the walk.
        return false;
    });
    return first;
}

std::vector<pugi::xml_node> children(const pugi::xml_node &node, const char *name)
{
    std::vector<pugi::xml_node> result;
    for (pugi::xml_node child = node.child(name); child; child = child.next_sibling(name))
        result.push_back(child);
    return result;
}

pugi::xml_attribute attributeNs(
    const pugi::xml_node &node, std::string_view uri, std::string_view localName)
{
    for (pugi::xml_attribute attribute : node.attributes()) {
        const std::string_view name = attribute.name();
        const std::size_t colon = name.find(':');
        // A name without a prefix is skipped, since a default namespace does not apply to
        // attributes.
        if (colon == std::string_view::npos || name.substr(colon + 1) != localName)
            continue;
        const std::string declaration = "xmlns:" + std::string(name.substr(0, colon));
        // For r:id this looks for xmlns:r on the element, then on each ancestor in turn.
        for (pugi::xml_node scope = node; scope; scope = scope.parent()) {
            pugi::xml_attribute bound = scope.attribute(declaration.c_str());
            if (bound) {
                if (uri == bound.value())
                    return attribute;
                // The nearest declaration decides, so an outer one for the same prefix is not
                // consulted.
                break;
            }
        }
    }
    return {};
}

} // namespace qv::xml
