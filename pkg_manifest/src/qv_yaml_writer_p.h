#pragma once

#include <pkg_manifest/qv_manifest_value.h>

#include <QString>

#include <vector>

namespace qv::yaml_writer {

// One written line, and whether it ends with quotes that the writer added and that the value
// does not need.
struct Line
{
    QString text;
    bool quotesRemovable = false;
};

// Writes the map as block-style YAML with an indent of two blanks, texts plain unless they need
// double quotes, texts with line breaks as literal blocks. An empty map is the single line {}.
std::vector<Line> write(const QVManifestMap &map);

// Whether the writer puts the text in double quotes: exactly true, false, null, ~, ?, : or -;
// leading or trailing whitespace; a carriage return or another C0 or C1 control character,
// U+2028, U+2029, U+FFFE or U+FFFF (all written escaped); a first
// character of { } [ ] > , & * # | % @ ! ' " or `; a number; a start of "- " or "? "; a colon at
// the end or followed by whitespace and more; whitespace followed by "#"; and any other text that
// a reader would not read back as this same text (True, 1e3, 0x1F, .inf, an empty text).
bool needsQuotes(const QString &text);

// The quote-removal rule for one line: a line whose trimmed text ends with a quote loses the
// quote pair from the first occurrence of that quote to the end, unless the quoted part begins
// with ">" or holds a quote itself.
QString removeQuotes(const QString &line);

} // namespace qv::yaml_writer
