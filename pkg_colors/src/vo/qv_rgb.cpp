/*
 * Reads colour text into RGB values, writes RGB and HSL values as text, and orders both types.
 * Parsing has two routes: a list with commas is read channel by channel, while a single word goes
 * through the name look-up and then to the hex reader. Both compareTo methods go through the
 * colour components first and let alpha decide last. A malformed channel becomes 0 without an
 * error, so a caller cannot tell it from a real 0.
 */
#include <pkg_colors/qv_colors.h>
#include <pkg_colors/qv_rgb.h>

#include <QHashFunctions>
#include <QStringList>

#include <charconv>
#include <cmath>
#include <limits>

namespace qv {

namespace {

int sign(qint64 v)
{
    // Only the sign is returned, because a 64-bit difference such as 2^32 would become 0 if it
    // were narrowed to int.
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

// Real numbers ordered with -0.0 before 0.0 and NaN after every number, equal to itself.
int compareReal(double a, double b)
{
    const bool aNan = std::isnan(a);
    const bool bNan = std::isnan(b);
    if (aNan || bNan) {
        return aNan == bNan ? 0 : (aNan ? 1 : -1);
    }
    if (a < b) {
        return -1;
    }
    if (a > b) {
        return 1;
    }
    // At this point neither value is less, so a == 0 means b is a zero too and only the sign bits
    // can still differ.
    if (a == 0 && std::signbit(a) != std::signbit(b)) {
        return std::signbit(a) ? -1 : 1;
    }
    return 0;
}

// The shortest decimal text that reads back to the same value, written as a number in fixed
// notation for exponents -7 < e < 21 (an integral value ends in ".0") and in exponential
// notation beyond ("1e+21", "1.5e-7").
QString shortestReal(double v)
{
    if (std::isnan(v)) {
        return QStringLiteral("NaN");
    }
    if (std::isinf(v)) {
        return v > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    }
    if (v == 0) {
        return std::signbit(v) ? QStringLiteral("-0.0") : QStringLiteral("0.0");
    }

    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific);
    const std::string text(buffer, result.ptr);
    const auto ePos = text.find('e');
    std::string mantissa = text.substr(0, ePos);
    // stoi accepts the plus sign and the leading zero that to_chars writes, as in "e+03".
    const int exponent = std::stoi(text.substr(ePos + 1));
    const bool negative = mantissa.front() == '-';
    if (negative) {
        mantissa.erase(0, 1);
    }
    std::string digits;
    for (const char c : mantissa) {
        if (c != '.') {
            digits += c;
        }
    }

    std::string out;
    if (exponent > -7 && exponent < 21) {
        if (exponent >= 0) {
            // 1234.5 arrives as 1.2345e+03, so exponent 3 puts four of the digits 12345 before the
            // point. 1500 has only the digits 15, and two zeros fill the four places.
            const auto intLength = static_cast<size_t>(exponent) + 1;
            if (digits.size() <= intLength) {
                out = digits + std::string(intLength - digits.size(), '0') + ".0";
            } else {
                out = digits.substr(0, intLength) + "." + digits.substr(intLength);
            }
        } else {
            // 0.00015 is 1.5e-04, so three zeros stand between the point and the digits 15.
            out = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
        }
    } else {
        out = digits.substr(0, 1);
        if (digits.size() > 1) {
            out += "." + digits.substr(1);
        }
        out += exponent > 0 ? "e+" : "e-";
        out += std::to_string(std::abs(exponent));
    }
    return QString::fromLatin1((negative ? "-" : "") + out);
}

// A whole number with optional sign and surrounding blanks; anything else gives 0.
qint64 readWhole(const QString &part)
{
    bool ok = false;
    const qint64 v = part.trimmed().toLongLong(&ok, 10);
    return ok ? v : 0;
}

// The part's percentage on the 0..255 scale: p x (0.01 x 255), rounded halves away from zero.
// A value that no whole number can hold saturates; NaN gives 0.
qint64 readPercentage(const QString &part)
{
    bool ok = false;
    // The caller has made sure that there is a percent sign; text after the last one is dropped.
    double p = part.left(part.lastIndexOf(QLatin1Char('%'))).trimmed().toDouble(&ok);
    if (!ok || std::isnan(p)) {
        return 0;
    }
    // 50 % lands on or just above 127.5 and gives 128; 100 % gives 255.
    const double v = std::round(p * 2.5500000000000003);
    // The bound is 2^63, one more than the largest qint64; casting a double that large would be
    // undefined.
    if (v >= 9.2233720368547758e18) {
        return std::numeric_limits<qint64>::max();
    }
    if (v <= -9.2233720368547758e18) {
        return std::numeric_limits<qint64>::min();
    }
    return static_cast<qint64>(v);
}

// A missing channel counts as 0, so "10,20" has blue 0. The form is chosen for each part, so one
// list may mix percentages and whole numbers.
qint64 readChannel(const QStringList &parts, qsizetype index)
{
    if (index >= parts.size()) {
        return 0;
    }
    const QString &part = parts.at(index);
    return part.contains(QLatin1Char('%')) ? readPercentage(part) : readWhole(part);
}

} // namespace

RGB RGB::fromString(const QString &text)
{
    if (text.toLower() == QLatin1String("transparent")) {
        return RGB(0, 0, 0, 0);
    }
    QString rest = text.isEmpty() ? QStringLiteral("rgb(0,0,0)") : text;
    const qsizetype open = rest.indexOf(QLatin1Char('('));
    if (open >= 0) {
        rest = rest.mid(open + 1);
    }
    // Searched after the opening bracket has been cut off, so a closing bracket before it cannot
    // end the list.
    const qsizetype close = rest.indexOf(QLatin1Char(')'));
    if (close >= 0) {
        rest = rest.left(close);
    }

    const QStringList parts = rest.split(QLatin1Char(','));
    if (parts.size() == 1) {
        QString part = parts.front();
        if (part.startsWith(QLatin1Char('#'))) {
            part.remove(0, 1);
        }
        // The name goes first; an empty result means that no table holds it, and the text itself
        // is then read as hex.
        const QString hex = name2hex(part);
        return HEX2RGB(hex.isEmpty() ? part : hex);
    }
    // A fourth part, as in "rgba(1,2,3,0.5)", is not read: a list always gives alpha 255.
    return RGB(255, readChannel(parts, 0), readChannel(parts, 1), readChannel(parts, 2));
}

int RGB::compareTo(const RGB &other) const
{
    if (red() != other.red()) {
        return sign(red() - other.red());
    }
    if (green() != other.green()) {
        return sign(green() - other.green());
    }
    if (blue() != other.blue()) {
        return sign(blue() - other.blue());
    }
    return m_alpha < other.m_alpha ? -1 : (m_alpha > other.m_alpha ? 1 : 0);
}

QString RGB::toValues() const
{
    return QStringLiteral("%1, %2, %3").arg(red()).arg(green()).arg(blue());
}

QString RGB::toString() const
{
    return QStringLiteral("RGB(") + toValues() + QLatin1Char(')');
}

RGB RGB::monochrome() const
{
    // The cast cuts the fraction off: pure red gives 76.245 and so grey 76.
    const auto grey = static_cast<qint64>(0.299 * red() + 0.587 * green() + 0.114 * blue());
    return RGB(m_alpha, grey, grey, grey);
}

RGB RGB::mostContrastingBlackOrWhite() const
{
    // The result is opaque whatever the alpha of this colour. A grey of exactly 160 still gets
    // white.
    return monochrome().red() <= 160 ? RGB(255, 255, 255, 255) : RGB(255, 0, 0, 0);
}

size_t qHash(const RGB &rgb, size_t seed) noexcept
{
    return qHashMulti(seed, rgb.alpha(), rgb.red(), rgb.green(), rgb.blue());
}

int HSL::compareTo(const HSL &other) const
{
    if (const int c = compareReal(m_hue, other.m_hue)) {
        return c;
    }
    if (const int c = compareReal(m_saturation, other.m_saturation)) {
        return c;
    }
    if (const int c = compareReal(m_lightness, other.m_lightness)) {
        return c;
    }
    return m_alpha < other.m_alpha ? -1 : (m_alpha > other.m_alpha ? 1 : 0);
}

QString HSL::toValues() const
{
    return shortestReal(m_hue) + QStringLiteral(", ") + shortestReal(m_saturation)
        + QStringLiteral(", ") + shortestReal(m_lightness);
}

QString HSL::toString() const
{
    return QStringLiteral("HSL(") + toValues() + QLatin1Char(')');
}

} // namespace qv
