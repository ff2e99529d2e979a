#pragma once

#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace qv::xml {

// Parses a whole part: the bytes must be valid UTF-8 and well-formed XML with exactly one root
// element. Text nodes of white space only and comments are kept as nodes. Throws
// SpreadsheetError naming the part.
void load(pugi::xml_document &document, std::string &bytes, const std::string &part);

// The descendants of a node with the qualified name, in document order.
std::vector<pugi::xml_node> descendants(const pugi::xml_node &node, const char *name);
// The first descendant with the qualified name, or an empty node.
pugi::xml_node firstDescendant(const pugi::xml_node &node, const char *name);
// The direct child elements with the qualified name, in order.
std::vector<pugi::xml_node> children(const pugi::xml_node &node, const char *name);

// The attribute of local name within the namespace URI (prefixes resolved through the
// declarations in scope), or an empty attribute.
pugi::xml_attribute attributeNs(
    const pugi::xml_node &node, std::string_view uri, std::string_view localName);

} // namespace qv::xml
