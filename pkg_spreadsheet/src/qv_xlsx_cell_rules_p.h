#pragma once

#include "qv_local_time_p.h"
#include "qv_spreadsheet_decoder_p.h"
#include "qv_text_p.h"

#include <pkg_spreadsheet/qv_spreadsheet_error.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// The rules by which a worksheet's cell becomes a value: its reference, the number texts, the
// dates and times of the serials. The decoding of a table applies them to each cell.

namespace qv {

// [column, row] of a cell reference, both from 1; throws SpreadsheetError without a row number.
std::pair<std::int64_t, std::int64_t> cellCoordsFromCellId(std::string_view reference);
// The text a number cell of the general format shows: the integer, or the shortest form of the
// double the text reads as (in scratch or a view of raw); nullopt when raw is no number.
std::optional<std::string_view> numberCellText(std::string_view raw, std::string &scratch);
// Column letters to the column number: A is 1, Z 26, AA 27, XFD 16384; saturates far beyond.
std::int64_t lettersToNumeric(std::string_view letters);

namespace xlsx {

// Whether the byte is an ASCII capital letter.
inline bool isCapital(char c)
{
    return static_cast<unsigned char>(c - 'A') < 26;
}

// The column of a reference in the form every writer uses, one to three capital letters and one
// to 18 digits, worked out in one pass; 0 for any other form. The row is in *row when given.
inline std::int64_t usualCellColumn(std::string_view reference, std::int64_t *row = nullptr)
{
    const char *const p = reference.data();
    const std::size_t size = reference.size();
    if (size < 2 || size > 21 || !isCapital(p[0])) {
        return 0;
    }
    std::int64_t column = p[0] - 'A' + 1;
    std::size_t i = 1;
    if (isCapital(p[1])) {
        column = column * 26 + (p[1] - 'A' + 1);
        i = 2;
        if (size > 2 && isCapital(p[2])) {
            column = column * 26 + (p[2] - 'A' + 1);
            i = 3;
        }
    }
    if (i == size || size - i > 18) {
        return 0;
    }
    std::int64_t number = 0;
    for (; i < size; ++i) {
        const auto digit = static_cast<unsigned char>(p[i] - '0');
        if (digit > 9) {
            return 0;
        }
        number = number * 10 + digit;
    }
    if (row) {
        *row = number;
    }
    return column;
}

// The error texts below are made only on failure: where() and what() build them lazily, since
// these run for every cell.
template <typename What> std::int64_t integerOrFail(std::string_view value, const What &what)
{
    const auto number = text::parseInteger(value);
    if (!number) {
        throw SpreadsheetError(what() + " '" + std::string(value) + "' is not an integer");
    }
    return *number;
}

inline std::int64_t integerOrFail(std::string_view value, const std::string &what)
{
    return integerOrFail(value, [&what] { return what; });
}

template <typename Where> CellValue readNumber(std::string_view raw, const Where &where)
{
    if (const auto integer = text::parseInteger(raw)) {
        return *integer;
    }
    if (const auto number = text::parseDouble(raw)) {
        return *number;
    }
    throw SpreadsheetError(
        "The value '" + std::string(raw) + "' of " + where() + " is not a number");
}

// The elapsed milliseconds of a serial date: v x 24 x 3600 x 1000, truncated towards zero.
template <typename Where> std::int64_t serialMilliseconds(std::string_view raw, const Where &where)
{
    const CellValue number = readNumber(raw, where);
    // Beyond some 270,000 years either way a date cannot be written.
    constexpr double kLimit = 8.64e15;
    if (const auto *integer = std::get_if<std::int64_t>(&number)) {
        if (*integer > 100'000'000 || *integer < -100'000'000) {
            throw SpreadsheetError(
                "The date serial '" + std::string(raw) + "' of " + where() + " is out of range");
        }
        return *integer * 24 * 3600 * 1000;
    }
    const double ms = std::get<double>(number) * 24 * 3600 * 1000;
    if (!std::isfinite(ms) || ms > kLimit || ms < -kLimit) {
        throw SpreadsheetError(
            "The date serial '" + std::string(raw) + "' of " + where() + " is out of range");
    }
    return static_cast<std::int64_t>(std::trunc(ms));
}

template <typename Where>
std::string dateText(
    std::string_view raw, const Where &where, std::optional<std::int64_t> &epochMidnightUtc)
{
    // Serials count from local midnight of 30 December 1899, worked out once per table.
    if (!epochMidnightUtc) {
        epochMidnightUtc = localtime::localMidnightUtc(1899, 12, 30);
    }
    return localtime::isoText(
        localtime::addToUtcInstant(*epochMidnightUtc, serialMilliseconds(raw, where)), false);
}

template <typename Where>
std::string timeText(
    std::string_view raw, const Where &where, std::optional<std::int64_t> &epochMidnightUtc)
{
    if (!epochMidnightUtc) {
        epochMidnightUtc = localtime::localMidnightUtc(0, 1, 1);
    }
    return localtime::clockText(
        localtime::addToUtcInstant(*epochMidnightUtc, serialMilliseconds(raw, where)));
}

} // namespace xlsx

} // namespace qv
