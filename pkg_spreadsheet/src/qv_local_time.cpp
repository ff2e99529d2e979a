#include "qv_local_time_p.h"

#include <ctime>

namespace qv::localtime {

namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;

// Rounds towards negative infinity, where "/" cuts towards zero: floorDiv(-1, 86400) is -1, so the
// second before 1970 falls in the day before. b must not be 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) {
        --q;
    }
    return q;
}

bool isLeap(std::int64_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// month must be 1 to 12, as it indexes the table unchecked.
int daysInMonth(std::int64_t year, int month)
{
    static const int days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return month == 2 && isLeap(year) ? 29 : days[month - 1];
}

// The inverse of daysFromCivil(). Years are counted from 1 March, so that a leap day is the last
// day of its year, in eras of 400 years or 146097 days. Day 0 becomes 719468: era 4, day 135080 of
// it, year 369, day 306 of that year, which is 1 January 1970.
void civilFromDays(std::int64_t z, std::int64_t &year, int &month, int &day)
{
    z += 719468;
    const std::int64_t era = floorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    // Takes out the leap days passed so far, so that dividing by 365 gives the year of the era, 0
    // to 399.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months from March, 0 to 11: each five months from March on have 153 days, and the same ratio
    // gives the day below.
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = yoe + era * 400 + (month <= 2 ? 1 : 0);
}

int weekdayOfJanuaryFirst(std::int64_t year)
{
    const std::int64_t days = daysFromCivil(year, 1, 1);
    // The remainder is -6 to 6, and 11 (4 for Thursday plus 7) keeps the sum positive. Sunday is
    // 0.
    return static_cast<int>(((days % 7) + 11) % 7); // 1970-01-01 was a Thursday
}

// The year whose offsets stand for the year's own. From 1900 the zone's data holds the offsets
// that applied (standard time without a summer hour in many European zones until the 1970s, a
// whole year ahead in others); before it, where a serial's epoch in 1899 and year 0 of the clock
// times lie, the data holds at most a town's mean time, and beyond 2037 the transitions that the
// data lists end. There a year of the same calendar between 2000 and 2027 stands in.
std::int64_t equivalentYear(std::int64_t year)
{
    if (year >= 1900 && year <= 2037) {
        return year;
    }
    const bool leap = isLeap(year);
    const int weekday = weekdayOfJanuaryFirst(year);
    // These 28 years hold each pairing of leap or common year with a first weekday, so the search
    // finds one. 1899, a common year starting on a Sunday, gets 2006.
    for (std::int64_t candidate = 2000; candidate <= 2027; ++candidate) {
        if (isLeap(candidate) == leap && weekdayOfJanuaryFirst(candidate) == weekday) {
            return candidate;
        }
    }
    return 2000;
}

// The zone's offset in seconds at an instant given as UTC seconds.
std::int64_t offsetAtUtc(std::int64_t utcSeconds)
{
    std::int64_t year;
    int month;
    int day;
    civilFromDays(floorDiv(utcSeconds, 86400), year, month, day);
    const std::int64_t equivalent = equivalentYear(year);
    // Moves the instant by whole days between the two 1 Januaries, which keeps month, day, weekday
    // and time of day, and with them the side of a summer time change it falls on.
    const std::int64_t shifted =
        utcSeconds + (daysFromCivil(equivalent, 1, 1) - daysFromCivil(year, 1, 1)) * 86400;
    const std::time_t t = static_cast<std::time_t>(shifted);
    std::tm local {};
    if (!localtime_r(&t, &local)) {
        return 0;
    }
    // Seconds east of UTC, so local time is UTC plus this value.
    return local.tm_gmtoff;
}

// UTC seconds of a local time of day, by the usual two-step offset look-up.
std::int64_t localToUtc(std::int64_t localSeconds)
{
    // The first look-up takes the local time for UTC and can land on the wrong side of a change.
    // Where +1 becomes +2 at 01:00 UTC, local 01:30 first finds +2; the guess, 23:30 UTC the day
    // before, finds +1, and the result is 00:30 UTC.
    const std::int64_t first = offsetAtUtc(localSeconds);
    const std::int64_t guess = localSeconds - first;
    const std::int64_t second = offsetAtUtc(guess);
    return second == first ? guess : localSeconds - second;
}

// value (not negative) in at least width digits, zeros in front, written at out; returns the end.
char *putDigits(char *out, std::uint64_t value, int width)
{
    if (width == 2 && value < 100) {
        out[0] = static_cast<char>('0' + value / 10);
        out[1] = static_cast<char>('0' + value % 10);
        return out + 2;
    }
    // Digits come out lowest first and are turned round below; 24 places hold the 20 digits of the
    // largest value.
    char digits[24];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (int k = count; k < width; ++k) {
        *out++ = '0';
    }
    while (count > 0) {
        *out++ = digits[--count];
    }
    return out;
}

} // namespace

// Days from 1970-01-01, negative before it. month must be 1 to 12; a day past the month's end
// simply counts on into the next.
std::int64_t daysFromCivil(std::int64_t year, int month, int day)
{
    // January and February belong to the year before, as in civilFromDays().
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = floorDiv(year, 400);
    const std::int64_t yoe = year - era * 400;
    // Days before the month, counted from March: 0, 31, 61, 92 and so on.
    const std::int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The milliseconds are elapsed time, not a clock reading: twelve hours added on a day whose clocks
// go forward by one hour in the morning give 13:00.
DateTime addToLocalMidnight(std::int64_t year, int month, int day, std::int64_t milliseconds)
{
    return addToUtcInstant(localMidnightUtc(year, month, day), milliseconds);
}

// Can be kept for several calls of addToUtcInstant() on the same day, which saves the two offset
// look-ups.
std::int64_t localMidnightUtc(std::int64_t year, int month, int day)
{
    return localToUtc(daysFromCivil(year, month, day) * 86400);
}

DateTime addToUtcInstant(std::int64_t midnightUtc, std::int64_t milliseconds)
{
    const std::int64_t instantMs = midnightUtc * 1000 + milliseconds;
    // The offset is looked up at the sum, not at midnight, so a change of clocks in between is
    // counted.
    const std::int64_t localMs = instantMs + offsetAtUtc(floorDiv(instantMs, 1000)) * 1000;
    DateTime result;
    civilFromDays(floorDiv(localMs, kMsPerDay), result.year, result.month, result.day);
    // Rounding down keeps this from 0 to 86399999 before 1970 too: -1 gives 23:59:59.999 of the
    // day before.
    std::int64_t inDay = localMs - floorDiv(localMs, kMsPerDay) * kMsPerDay;
    result.hour = static_cast<int>(inDay / 3'600'000);
    inDay %= 3'600'000;
    result.minute = static_cast<int>(inDay / 60'000);
    inDay %= 60'000;
    result.second = static_cast<int>(inDay / 1000);
    result.millisecond = static_cast<int>(inDay % 1000);
    return result;
}

// Writes no terminating zero and returns the length; text needs room for the longest form. utc
// just adds the "Z", without converting anything.
std::size_t writeIsoText(const DateTime &value, bool utc, char *text)
{
    // At most a sign, 19 digits of year and "-MM-DDTHH:MM:SS.mmmuuuZ".
    char *out = text;
    // Other years get a sign and at least six digits: 12345 is written +012345.
    if (value.year >= 0 && value.year <= 9999) {
        out = putDigits(out, static_cast<std::uint64_t>(value.year), 4);
    } else {
        *out++ = value.year < 0 ? '-' : '+';
        // The magnitude of the most negative year as unsigned, without overflow.
        const auto year = static_cast<std::uint64_t>(value.year);
        out = putDigits(out, value.year < 0 ? 0 - year : year, 6);
    }
    *out++ = '-';
    out = putDigits(out, static_cast<std::uint64_t>(value.month), 2);
    *out++ = '-';
    out = putDigits(out, static_cast<std::uint64_t>(value.day), 2);
    *out++ = 'T';
    out = putDigits(out, static_cast<std::uint64_t>(value.hour), 2);
    *out++ = ':';
    out = putDigits(out, static_cast<std::uint64_t>(value.minute), 2);
    *out++ = ':';
    out = putDigits(out, static_cast<std::uint64_t>(value.second), 2);
    *out++ = '.';
    out = putDigits(out, static_cast<std::uint64_t>(value.millisecond), 3);
    // The fraction has three digits or six: .007, or .007005 with 5 microseconds.
    if (value.microsecond != 0) {
        out = putDigits(out, static_cast<std::uint64_t>(value.microsecond), 3);
    }
    if (utc) {
        *out++ = 'Z';
    }
    return static_cast<std::size_t>(out - text);
}

std::string isoText(const DateTime &value, bool utc)
{
    char text[kIsoTextBytes];
    return std::string(text, writeIsoText(value, utc, text));
}

// Each field must be 0 to 99, as a third digit would overrun its place in the eight characters.
std::string clockText(const DateTime &value)
{
    char text[8];
    putDigits(text, static_cast<std::uint64_t>(value.hour), 2);
    text[2] = ':';
    putDigits(text + 3, static_cast<std::uint64_t>(value.minute), 2);
    text[5] = ':';
    putDigits(text + 6, static_cast<std::uint64_t>(value.second), 2);
    return std::string(text, sizeof text);
}

// value is written only after all checks have passed, so a refused text leaves it as it was; utc
// may have changed by then. With an offset in the text, value is converted to UTC.
bool parseIsoDate(std::string_view text, DateTime &value, bool &utc)
{
    std::size_t p = 0;
    // Reads exactly count digits and moves p on only when all are there.
    auto digits = [&](std::size_t count, std::int64_t &out) {
        if (p + count > text.size()) {
            return false;
        }
        out = 0;
        for (std::size_t k = 0; k < count; ++k) {
            const char c = text[p + k];
            if (c < '0' || c > '9') {
                return false;
            }
            out = out * 10 + (c - '0');
        }
        p += count;
        return true;
    };
    // Year: an optional sign and four to six digits.
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
        negative = text[p] == '-';
        ++p;
    }
    std::size_t yearDigits = 0;
    while (p + yearDigits < text.size() && text[p + yearDigits] >= '0'
        && text[p + yearDigits] <= '9' && yearDigits < 6) {
        ++yearDigits;
    }
    // Without separators the year takes what the month and day leave.
    const bool basic = p + yearDigits >= text.size() || text[p + yearDigits] != '-';
    // In 20240131 the count above stops at six and would swallow the month; four digits leave 0131
    // for month and day.
    if (basic && yearDigits == 6 && p + 8 <= text.size()) {
        yearDigits = 4;
    }
    if (yearDigits < 4) {
        return false;
    }
    std::int64_t year;
    std::int64_t month;
    std::int64_t day;
    if (!digits(yearDigits, year)) {
        return false;
    }
    if (p < text.size() && text[p] == '-') {
        ++p;
    }
    if (!digits(2, month)) {
        return false;
    }
    if (p < text.size() && text[p] == '-') {
        ++p;
    }
    if (!digits(2, day)) {
        return false;
    }
    if (negative) {
        year = -year;
    }
    std::int64_t hour = 0;
    std::int64_t minute = 0;
    std::int64_t second = 0;
    std::int64_t micros = 0;
    std::int64_t offsetMinutes = 0;
    utc = false;
    if (p < text.size()) {
        if (text[p] != 'T' && text[p] != ' ') {
            return false;
        }
        ++p;
        if (!digits(2, hour)) {
            return false;
        }
        // Puts p back when no two digits follow, so that what remains must be a zone: T12Z is read
        // as 12:00:00 UTC.
        auto colonThen = [&](std::int64_t &out) {
            const std::size_t save = p;
            if (p < text.size() && text[p] == ':') {
                ++p;
            }
            if (digits(2, out)) {
                return true;
            }
            p = save;
            return false;
        };
        if (colonThen(minute) && colonThen(second) && p < text.size()
            && (text[p] == '.' || text[p] == ',')) {
            ++p;
            std::size_t count = 0;
            while (p < text.size() && text[p] >= '0' && text[p] <= '9') {
                // Digits past the sixth are dropped without rounding.
                if (count < 6) {
                    micros = micros * 10 + (text[p] - '0');
                }
                ++count;
                ++p;
            }
            if (count == 0) {
                return false;
            }
            // Scales a short fraction to microseconds: .5 becomes 500000.
            for (std::size_t k = count; k < 6; ++k) {
                micros *= 10;
            }
        }
        if (p < text.size()) {
            if (text[p] == ' ') {
                ++p;
            }
            if (p < text.size() && (text[p] == 'Z' || text[p] == 'z')) {
                ++p;
                utc = true;
            } else if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
                const int sign = text[p] == '-' ? -1 : 1;
                ++p;
                std::int64_t offsetHours;
                std::int64_t offsetMins = 0;
                if (!digits(2, offsetHours)) {
                    return false;
                }
                if (p < text.size() && text[p] == ':') {
                    ++p;
                }
                if (p < text.size() && !digits(2, offsetMins)) {
                    return false;
                }
                if (offsetHours > 23 || offsetMins > 59) {
                    return false;
                }
                // The sign covers the minutes too: -03:30 is -210.
                offsetMinutes = sign * (offsetHours * 60 + offsetMins);
                utc = true;
            } else {
                return false;
            }
        }
        if (p != text.size()) {
            return false;
        }
    }
    // The month is tested first because daysInMonth() indexes by it. A 24th hour and a 60th second
    // are refused.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, static_cast<int>(month))
        || hour > 23 || minute > 59 || second > 59) {
        return false;
    }
    if (utc) {
        std::int64_t total =
            (daysFromCivil(year, static_cast<int>(month), static_cast<int>(day)) * 1440 + hour * 60
                + minute - offsetMinutes);
        // Taking off the offset can cross into another day or year: 2024-01-01T00:30+02:00 is 90
        // minutes before that midnight, giving 2023-12-31 22:30. Offsets are whole minutes, so
        // seconds stay as read.
        const std::int64_t days = floorDiv(total, 1440);
        total -= days * 1440;
        int m;
        int d;
        civilFromDays(days, value.year, m, d);
        value.month = m;
        value.day = d;
        value.hour = static_cast<int>(total / 60);
        value.minute = static_cast<int>(total % 60);
    } else {
        value.year = year;
        value.month = static_cast<int>(month);
        value.day = static_cast<int>(day);
        value.hour = static_cast<int>(hour);
        value.minute = static_cast<int>(minute);
    }
    value.second = static_cast<int>(second);
    value.millisecond = static_cast<int>(micros / 1000);
    value.microsecond = static_cast<int>(micros % 1000);
    return true;
}

} // namespace qv::localtime
