#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qv::localtime {

// A date and time of day with milliseconds and microseconds, as its fields.
struct DateTime
{
    std::int64_t year = 0;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int microsecond = 0;
};

// Local midnight of the given date in the machine's time zone plus the exact elapsed
// milliseconds, as local fields. Years from 1900 to 2037 take the zone's own offsets; years
// outside that span take theirs from a year of the same calendar (leap year and weekday of
// 1 January) between 2000 and 2027.
DateTime addToLocalMidnight(std::int64_t year, int month, int day, std::int64_t milliseconds);
// The same in two steps, for many times after one midnight: the UTC seconds of the local
// midnight, then the local fields of the exact elapsed milliseconds after it.
std::int64_t localMidnightUtc(std::int64_t year, int month, int day);
DateTime addToUtcInstant(std::int64_t midnightUtc, std::int64_t milliseconds);

// "2023-03-15T00:00:00.000": four-digit year (a sign and six digits outside 0..9999), the
// microseconds as three more digits when not zero, "Z" when utc.
std::string isoText(const DateTime &value, bool utc);

// The same text written into text, which has room for kIsoTextBytes; returns its length.
inline constexpr std::size_t kIsoTextBytes = 48;
std::size_t writeIsoText(const DateTime &value, bool utc, char *text);

// "18:00:00": the time of day of value.
std::string clockText(const DateTime &value);

// An ISO 8601 calendar date, optionally with a time of day (fraction of seconds allowed) and a
// zone ("Z" or an offset); written back by isoText, converted to UTC when a zone was given.
// False when the text is not such a date.
bool parseIsoDate(std::string_view text, DateTime &value, bool &utc);

std::int64_t daysFromCivil(std::int64_t year, int month, int day);

} // namespace qv::localtime
