#pragma once

#include <string>
#include <string_view>

// Text helpers on UTF-8 bytes, free of Qt, for the paths that keep cells as UTF-8 from the
// workbook to the written files (the spreadsheet reader and the briefing conversion). The
// QString helpers of StringExtension use the same white space.
namespace qv::utf8 {

// The white space that trimming removes everywhere in the system, the set of JavaScript and
// Dart: U+0009..U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029,
// U+202F, U+205F, U+3000 and U+FEFF.
constexpr bool isWhitespace(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F
        || c == 0x3000 || c == 0xFEFF;
}

// The text without white space at either end. Bytes that do not form a UTF-8 sequence count
// as text, never as white space. Does not allocate.
std::string_view trim(std::string_view text);

// Replaces every occurrence of `from`, left to right and without overlap, by `to`. An empty
// `from` changes nothing.
void replaceAll(std::string &text, std::string_view from, std::string_view to);

// The last segment of a path: split at a backslash when the path holds one, else at "/". The
// file helpers of pkg_core (getName, getExtension) give the same for QString paths on this
// platform.
std::string fileName(std::string_view path);
// The text after the last "." of the file name; "" without a "." or when it ends in ".".
std::string fileExtension(std::string_view path);

} // namespace qv::utf8
