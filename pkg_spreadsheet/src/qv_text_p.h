#pragma once

// Small UTF-8 text helpers of the spreadsheet reader.

#include <pkg_core/qv_utf8_text.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv::text {

// Offset of the first byte that does not belong to a valid UTF-8 sequence (overlong forms,
// surrogates and code points above U+10FFFF are invalid), or npos when all of it is valid.
// With allowTruncatedEnd, a sequence cut off by the end of the text counts as valid.
std::size_t findInvalidUtf8(std::string_view text, bool allowTruncatedEnd = false);

inline bool isValidUtf8(std::string_view text)
{
    return findInvalidUtf8(text) == std::string_view::npos;
}

// Whether the text is valid UTF-8 without a NUL byte, as a part's XML must be.
bool isUtf8WithoutNul(std::string_view text);

// Whether the UTF-8 text holds more than limit characters (code points).
inline bool longerThan(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit) {
        return false;
    }
    std::size_t characters = 0;
    for (const char c : text) {
        characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }
    return characters > limit;
}

// Each byte taken as the code point of the same number (ISO 8859-1), encoded as UTF-8.
std::string latin1ToUtf8(std::string_view bytes);

void appendUtf8(std::string &out, std::uint32_t codePoint);

// The code point starting at pos (advancing pos); assumes valid UTF-8.
std::uint32_t decodeAt(std::string_view text, std::size_t &pos);

// Equality of two short texts (names in a workbook's XML are one or two bytes long) without a
// call into the C library, which costs more than the comparison.
inline bool sameBytes(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

// ASCII letters lower-cased, everything else unchanged.
std::string toLowerAscii(std::string_view text);

// Trimming removes the white space of qv::utf8::isWhitespace.
using utf8::trim;
// Only ASCII white space (blank, tab, line feed, carriage return, form feed, vertical tab).
std::string_view trimAscii(std::string_view text);

// A path's file name and extension, as pkg_core gives them for UTF-8 paths.
using utf8::fileExtension;
using utf8::fileName;

// An optional "+" or "-" and one or more decimal digits, the whole text.
bool isInteger(std::string_view text);
// parseInteger() for a text that is not up to 18 plain digits.
std::optional<std::int64_t> parseIntegerInGeneral(std::string_view text);

// The integer of such a text; nullopt when the text is not one or does not fit 64 bits. Up to 18
// plain digits always fit: the usual case, in one pass, inlined where cells are read.
inline std::optional<std::int64_t> parseInteger(std::string_view text)
{
    if (!text.empty() && text.size() <= 18) {
        std::uint64_t value = 0;
        std::size_t i = 0;
        for (; i < text.size(); ++i) {
            const auto digit = static_cast<unsigned>(static_cast<unsigned char>(text[i]) - '0');
            if (digit > 9) {
                break;
            }
            value = value * 10 + digit;
        }
        if (i == text.size()) {
            return static_cast<std::int64_t>(value);
        }
    }
    return parseIntegerInGeneral(text);
}

// A decimal floating-point text (optional sign, digits, point, exponent); nullopt otherwise.
std::optional<double> parseDouble(std::string_view text);

// The shortest text that reads back as the same double: plain decimals with at least one digit
// after the point between 1e-6 and 1e21, exponent form outside ("1e+21", "1.5e-7"), "NaN",
// "Infinity", "-Infinity", "0.0", "-0.0".
std::string formatDouble(double value);

using utf8::replaceAll;

} // namespace qv::text
