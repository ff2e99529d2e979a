/*
 * Checks and converts UTF-8 text and turns numbers into text and back. The validators skip ASCII
 * in blocks and look at single characters only where a high bit shows up; decodeAt() relies on
 * text that has passed such a check. The number parsers check the whole text against their own
 * grammar before computing, and report failure as nullopt instead of throwing. The functions keep
 * no state between calls.
 */
#include "qv_text_p.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv::text {

// The offset returned is that of the sequence's first byte, even when a later byte is the faulty
// one. Text before it is therefore valid and ends on a character boundary.
std::size_t findInvalidUtf8(std::string_view text, bool allowTruncatedEnd)
{
    const auto *s = reinterpret_cast<const unsigned char *>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        // 32 and then eight ASCII bytes at a time: most of a workbook's XML is ASCII.
        if (i + 32 <= n) {
            std::uint64_t words[4];
            // Copying avoids an unaligned access through a cast pointer. ASCII bytes have the top
            // bit clear, so one OR and one mask test all 32.
            std::memcpy(words, s + i, 32);
            if (((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080ULL) == 0) {
                i += 32;
                continue;
            }
        }
        if (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, s + i, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len;
        std::uint32_t min;
        std::uint32_t cp;
        // 0x80 to 0xBF cannot start a character, 0xC0 and 0xC1 could only start overlong forms,
        // and 0xF5 and up would exceed U+10FFFF. min is the smallest code point that needs this
        // length.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            min = 0x80;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            min = 0x800;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            min = 0x10000;
            cp = c & 0x07;
        } else {
            return i;
        }
        for (std::size_t k = 1; k < len; ++k) {
            if (i + k >= n) {
                return allowTruncatedEnd ? std::string_view::npos : i;
            }
            const unsigned char cc = s[i + k];
            if ((cc & 0xC0) != 0x80) {
                return i;
            }
            // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
            cp = (cp << 6) | (cc & 0x3F);
            // Reject overlong forms and surrogates as early as possible, so that a truncated
            // end is only accepted when it can still become valid.
            if (k == 1) {
                // E0 9F BF would be U+07FF, which fits two bytes, so the second byte starts at A0.
                if (len == 3 && c == 0xE0 && cc < 0xA0) {
                    return i;
                }
                // ED A0 would begin U+D800, the first surrogate.
                if (len == 3 && c == 0xED && cc >= 0xA0) {
                    return i;
                }
                // F0 8F would stay below U+10000, which fits three bytes.
                if (len == 4 && c == 0xF0 && cc < 0x90) {
                    return i;
                }
                // F4 90 would begin U+110000, beyond the last code point.
                if (len == 4 && c == 0xF4 && cc >= 0x90) {
                    return i;
                }
            }
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return i;
        }
        i += len;
    }
    return std::string_view::npos;
}

bool isUtf8WithoutNul(std::string_view text)
{
    // Sixty-four bytes at a time while they are ASCII without NUL (most of a workbook's XML),
    // in one pass; from the first block that is not, the character checks and the NUL search.
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 64 <= text.size(); i += 64) {
        const auto *block = reinterpret_cast<const __m128i *>(text.data() + i);
        const __m128i a = _mm_loadu_si128(block);
        const __m128i b = _mm_loadu_si128(block + 1);
        const __m128i c = _mm_loadu_si128(block + 2);
        const __m128i d = _mm_loadu_si128(block + 3);
        const __m128i high = _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d));
        // The unsigned minimum is zero at a position exactly when one of the four blocks has a NUL
        // there; the OR above likewise keeps a high bit from any of them.
        const __m128i low = _mm_min_epu8(_mm_min_epu8(a, b), _mm_min_epu8(c, d));
        if ((_mm_movemask_epi8(high) | _mm_movemask_epi8(_mm_cmpeq_epi8(low, zero))) != 0) {
            break;
        }
    }
#endif
    // Every byte before i is ASCII: a character starts at i.
    const std::string_view rest = text.substr(i);
    // This also covers the tail of fewer than 64 bytes, and the whole text where SSE2 is not
    // available.
    return findInvalidUtf8(rest) == std::string_view::npos
        && std::memchr(rest.data(), 0, rest.size()) == nullptr;
}

// The code point is not checked, so the caller must pass a valid one. U+00E9 takes the second
// branch: 0xC0 | 3 and 0x80 | 0x29 give C3 A9.
void appendUtf8(std::string &out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string latin1ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char ch : bytes) {
        // Without the cast to unsigned char, a byte from 0x80 up would be negative where char is
        // signed and turn into a huge code point.
        appendUtf8(out, static_cast<unsigned char>(ch));
    }
    return out;
}

std::uint32_t decodeAt(std::string_view text, std::size_t &pos)
{
    // pos must lie inside the text; it is not checked.
    const auto c = static_cast<unsigned char>(text[pos]);
    if (c < 0x80) {
        ++pos;
        return c;
    }
    std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    std::uint32_t cp = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
    for (std::size_t k = 1; k < len && pos + k < text.size(); ++k) {
        cp = (cp << 6) | (static_cast<unsigned char>(text[pos + k]) & 0x3F);
    }
    pos += len;
    // A sequence cut off by the end leaves pos at the end, so a loop up to text.size() still
    // stops.
    if (pos > text.size()) {
        pos = text.size();
    }
    return cp;
}

std::string toLowerAscii(std::string_view text)
{
    std::string out(text);
    for (char &ch : out) {
        if (ch >= 'A' && ch <= 'Z') {
            ch = static_cast<char>(ch - 'A' + 'a');
        }
    }
    return out;
}

std::string_view trimAscii(std::string_view text)
{
    auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isSpace(text[begin])) {
        ++begin;
    }
    while (end > begin && isSpace(text[end - 1])) {
        --end;
    }
    // The result points into the caller's text and is valid only as long as that is. Text of
    // nothing but white space gives an empty view.
    return text.substr(begin, end - begin);
}

bool isInteger(std::string_view text)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    // Rejects the empty text as well as a sign on its own.
    if (i == text.size()) {
        return false;
    }
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    return true;
}

std::optional<std::int64_t> parseIntegerInGeneral(std::string_view text)
{
    if (!isInteger(text)) {
        return std::nullopt;
    }
    const bool negative = text.front() == '-';
    if (text.front() == '+' || text.front() == '-') {
        text.remove_prefix(1);
    }
    // Accumulate towards the negative side, which holds one more value than the positive one.
    std::int64_t value = 0;
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    for (char ch : text) {
        const int digit = ch - '0';
        // Division rounds towards zero, which makes this the exact limit before value * 10 - digit
        // overflows. At -922337203685477580 a digit 8 passes and gives the minimum, while for 9
        // the limit is -922337203685477579 and the text is refused.
        if (value < (min + digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 - digit;
    }
    if (!negative) {
        // 9223372036854775808 without a minus arrives here as the minimum, which has no positive
        // counterpart.
        if (value == min) {
            return std::nullopt;
        }
        value = -value;
    }
    return value;
}

std::optional<double> parseDouble(std::string_view text)
{
    if (text.empty()) {
        return std::nullopt;
    }
    std::string_view body = text;
    bool negative = false;
    if (body.front() == '+' || body.front() == '-') {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    // Only digits, one point and an exponent: no "inf", "nan" or hexadecimal forms.
    std::size_t i = 0;
    std::size_t digits = 0;
    while (i < body.size() && body[i] >= '0' && body[i] <= '9') {
        ++i;
        ++digits;
    }
    if (i < body.size() && body[i] == '.') {
        ++i;
        while (i < body.size() && body[i] >= '0' && body[i] <= '9') {
            ++i;
            ++digits;
        }
    }
    // Digits may stand on either side of the point, so "5." and ".5" pass, but "." does not.
    if (digits == 0) {
        return std::nullopt;
    }
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        ++i;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) {
            ++i;
        }
        std::size_t expDigits = 0;
        while (i < body.size() && body[i] >= '0' && body[i] <= '9') {
            ++i;
            ++expDigits;
        }
        // An exponent sign needs digits after it: "1e" and "1e+" are refused.
        if (expDigits == 0) {
            return std::nullopt;
        }
    }
    if (i != body.size()) {
        return std::nullopt;
    }
    double value = 0;
    const std::string_view digitsPart = body.front() == '+' ? body.substr(1) : body;
    auto [ptr, ec] =
        std::from_chars(digitsPart.data(), digitsPart.data() + digitsPart.size(), value);
    // from_chars leaves value unchanged on this error, so the result has to be set here.
    if (ec == std::errc::result_out_of_range) {
        // Too large gives infinity and too small zero, as a decimal reader rounds them.
        std::size_t e = digitsPart.find_first_of("eE");
        const bool tiny =
            e != std::string_view::npos && e + 1 < digitsPart.size() && digitsPart[e + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (ec != std::errc() || ptr != digitsPart.data() + digitsPart.size()) {
        return std::nullopt;
    }
    // The sign is applied last, so "-0" gives negative zero, which formatDouble() writes as
    // "-0.0".
    return negative ? -value : value;
}

std::string formatDouble(double value)
{
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-Infinity" : "Infinity";
    }
    // Zero is handled apart because it is below 1e-6 and would otherwise come out in exponent
    // form.
    if (value == 0) {
        return std::signbit(value) ? "-0.0" : "0.0";
    }

    // Shortest round-trip digits and their decimal exponent.
    char buffer[64];
    auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view sci(buffer, static_cast<std::size_t>(result.ptr - buffer));
    std::string out;
    if (sci.front() == '-') {
        out.push_back('-');
        sci.remove_prefix(1);
    }
    const std::size_t ePos = sci.find('e');
    std::string digits;
    for (char ch : sci.substr(0, ePos)) {
        if (ch != '.') {
            digits.push_back(ch);
        }
    }
    int exponent = 0;
    // from_chars accepts a minus but no plus, so a plus is skipped with the e: "e+03" is read from
    // "03", "e-07" from "-07".
    std::from_chars(
        sci.data() + ePos + (sci[ePos + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exponent);

    const double magnitude = std::fabs(value);
    if (magnitude >= 1e-6 && magnitude < 1e21) {
        const int pointPos = exponent + 1; // digits before the point
        // 0.00015 has digits 15 and exponent -4, so pointPos is -3 and three zeros go between "0."
        // and the digits.
        if (pointPos <= 0) {
            out += "0.";
            out.append(static_cast<std::size_t>(-pointPos), '0');
            out += digits;
        } else if (static_cast<std::size_t>(pointPos) >= digits.size()) {
            // 1500 has digits 15 and pointPos 4: two zeros fill up to the point, then ".0" marks
            // it as a floating-point number.
            out += digits;
            out.append(static_cast<std::size_t>(pointPos) - digits.size(), '0');
            out += ".0";
        } else {
            // 1234.5 has digits 12345 and pointPos 4, so the point falls inside the digits.
            out += digits.substr(0, static_cast<std::size_t>(pointPos));
            out.push_back('.');
            out += digits.substr(static_cast<std::size_t>(pointPos));
        }
        return out;
    }
    out.push_back(digits.front());
    // A single digit gets no point, hence "1e+21" but "1.5e-7".
    if (digits.size() > 1) {
        out.push_back('.');
        out += digits.substr(1);
    }
    out.push_back('e');
    out.push_back(exponent < 0 ? '-' : '+');
    // Writing the exponent from the integer drops the leading zero that to_chars puts in "e-07".
    out += std::to_string(exponent < 0 ? -exponent : exponent);
    return out;
}

} // namespace qv::text
