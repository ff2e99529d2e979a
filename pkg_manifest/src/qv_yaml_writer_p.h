#pragma once

#include <pkg_manifest/qv_manifest_value.h>

#include <QString>

#include <vector>

namespace qv::yaml_writer {

// One written line, and whether its last token is a text that the writer put in double quotes.
struct Line
{
    QString text;
    bool endsWithWriterQuotes = false;
};

// Writes the map as block-style YAML with an indent of two blanks, texts plain unless they need
// double quotes, texts with line breaks as literal blocks. An empty map is the single line {}.
std::vector<Line> write(const QVManifestMap &map);

// Whether the writer puts the text in double quotes.
bool needsQuotes(const QString &text);

// The quote-removal rule for one line: a line whose trimmed text ends with a quote loses the
// quote pair from the first occurrence of that quote to the end, unless the quoted part begins
// with ">" or holds a quote itself.
QString removeQuotes(const QString &line);

} // namespace qv::yaml_writer
