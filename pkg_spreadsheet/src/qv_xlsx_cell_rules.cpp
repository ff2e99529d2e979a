#include "qv_xlsx_cell_rules_p.h"

namespace qv {

namespace {

constexpr std::int64_t kColumnSaturation = std::int64_t(1) << 40;

// The length of the number's text where it is the start of the raw text itself: an integer of up
// to 18 digits without leading zeros ("-0" aside), or a decimal of up to 15 significant digits
// without leading zeros between 1e-6 and 1e15, which reads back as the same shortest form once
// the zeros that end its fraction are dropped. npos where the text must be worked out.
std::size_t plainNumberLength(std::string_view raw)
{
    constexpr std::size_t kWorkOut = std::string_view::npos;
    std::size_t i = 0;
    const bool negative = !raw.empty() && raw[0] == '-';
    if (negative)
        ++i;
    const std::size_t intStart = i;
    while (i < raw.size() && raw[i] >= '0' && raw[i] <= '9')
        ++i;
    const std::size_t intDigits = i - intStart;
    if (intDigits == 0 || (intDigits > 1 && raw[intStart] == '0'))
        return kWorkOut;
    const bool zero = intDigits == 1 && raw[intStart] == '0';
    if (i == raw.size())
        return intDigits <= 18 && !(negative && zero) ? raw.size() : kWorkOut;
    if (raw[i] != '.')
        return kWorkOut;
    ++i;
    const std::size_t fracStart = i;
    while (i < raw.size() && raw[i] >= '0' && raw[i] <= '9')
        ++i;
    if (i != raw.size())
        return kWorkOut;
    // The point stops the loop: a fraction of zeros only ends at fracStart.
    std::size_t end = raw.size();
    while (raw[end - 1] == '0')
        --end;
    if (end == fracStart)
        return kWorkOut;
    const std::size_t fracDigits = end - fracStart;
    if (!zero)
        return intDigits + fracDigits <= 15 ? end : kWorkOut;
    std::size_t leadingZeros = 0;
    while (raw[fracStart + leadingZeros] == '0')
        ++leadingZeros;
    return leadingZeros <= 5 && fracDigits - leadingZeros <= 15 ? end : kWorkOut;
}

} // namespace

std::int64_t lettersToNumeric(std::string_view letters)
{
    std::int64_t sum = 0;
    std::int64_t weight = 1;
    for (std::size_t i = letters.size(); i-- > 0;) {
        const char c = letters[i];
        std::int64_t value = 1;
        if (c >= 'A' && c <= 'Z')
            value = c - 'A' + 1;
        else if (c >= 'a' && c <= 'z')
            value = c - 'a' + 1;
        sum += value * weight;
        // Far beyond the last column the number only has to stay too large.
        if (sum >= kColumnSaturation || weight >= kColumnSaturation / 26)
            return kColumnSaturation;
        weight *= 26;
    }
    return sum;
}

std::pair<std::int64_t, std::int64_t> cellCoordsFromCellId(std::string_view reference)
{
    std::int64_t usualRow = 0;
    if (const std::int64_t column = xlsx::usualCellColumn(reference, &usualRow))
        return { column, usualRow };
    // The usual form, ASCII letters then ASCII digits, needs no decoding or copying.
    std::size_t letterCount = 0;
    while (letterCount < reference.size()
        && ((reference[letterCount] >= 'A' && reference[letterCount] <= 'Z')
            || (reference[letterCount] >= 'a' && reference[letterCount] <= 'z')))
        ++letterCount;
    std::size_t digitEnd = letterCount;
    while (digitEnd < reference.size() && reference[digitEnd] >= '0' && reference[digitEnd] <= '9')
        ++digitEnd;
    if (digitEnd == reference.size()) {
        const auto row = text::parseInteger(reference.substr(letterCount));
        if (!row)
            throw SpreadsheetError(
                "The cell reference '" + std::string(reference) + "' has no row number");
        return { lettersToNumeric(reference.substr(0, letterCount)), *row };
    }

    std::string letters;
    std::size_t pos = 0;
    while (pos < reference.size()) {
        const std::uint32_t cp = text::decodeAt(reference, pos);
        if (cp >= 'A' && cp <= 'Z')
            letters.push_back(static_cast<char>(cp));
        else if (cp >= 'a' && cp <= 'z')
            letters.push_back(static_cast<char>(cp - 'a' + 'A'));
    }
    // The row starts after as many characters as there are letters (letters come first).
    std::size_t start = 0;
    for (std::size_t k = 0; k < letters.size() && start < reference.size(); ++k)
        text::decodeAt(reference, start);
    const auto row = text::parseInteger(
        letters.size() <= reference.size() ? reference.substr(start) : std::string_view());
    if (!row)
        throw SpreadsheetError(
            "The cell reference '" + std::string(reference) + "' has no row number");
    return { lettersToNumeric(letters), *row };
}

std::optional<std::string_view> numberCellText(std::string_view raw, std::string &scratch)
{
    if (const std::size_t length = plainNumberLength(raw); length != std::string_view::npos)
        return raw.substr(0, length);
    if (const auto integer = text::parseInteger(raw))
        scratch = std::to_string(*integer);
    else if (const auto number = text::parseDouble(raw))
        scratch = text::formatDouble(*number);
    else
        return std::nullopt;
    return std::string_view(scratch);
}

} // namespace qv
