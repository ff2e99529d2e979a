/*
 * Turns hex texts into RGB values and converts RGB to HSL and back. A text is cut down by
 * shortHex() and then read by hexPair(), one pair of digits for each channel. Darkening and
 * lightening share shiftLightness(), which goes to HSL, moves the lightness and returns through
 * HSL2RGB(). No state is kept between calls, so they may come in any order.
 */
#include <pkg_colors/qv_colors.h>
#include <pkg_core/qv_logger.h>

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// Short texts still give a value: "FFF" reads as FF = 255, then a lone F = 15, then 0 for the pair
// beyond the end. One character that is not a hex digit turns its whole pair into 0.
int hexPair(const QString &s, qsizetype from)
{
    if (from >= s.size()) {
        return 0;
    }
    const QStringView pair = QStringView(s).mid(from, 2);
    int value = 0;
    for (const QChar c : pair) {
        const int digit = QStringView(u"0123456789ABCDEF").indexOf(c.toUpper());
        if (digit < 0) {
            return 0;
        }
        value = value * 16 + digit;
    }
    return value;
}

// Halves away from zero; a NaN becomes 0.
qint64 roundChannel(double v)
{
    return std::isnan(v) ? 0 : static_cast<qint64>(std::round(v));
}

double bound01(double n, double max)
{
    if (max != 360) {
        n = std::min(max, std::max(0.0, n));
    }
    // fmod(100, 100) is 0, so without this test full saturation or lightness would come out as
    // none.
    if (std::abs(n - max) < 0.000001) {
        return 1;
    }
    double m = std::fmod(n, max);
    // fmod keeps the sign of a negative hue: -90 becomes 270 here and then 0.75.
    if (m < 0) {
        m += max;
    }
    return m / max;
}

double channel(double p, double q, double t)
{
    // HSL2RGB() moves a hue in 0..1 by at most a third, so a single turn brings t back into range.
    if (t < 0) {
        t += 1;
    }
    if (t > 1) {
        t -= 1;
    }
    if (t < 1.0 / 6) {
        return p + (q - p) * 6 * t;
    }
    if (t < 1.0 / 2) {
        return q;
    }
    if (t < 2.0 / 3) {
        return p + (q - p) * (2.0 / 3 - t) * 6;
    }
    return p;
}

RGB shiftLightness(const RGB &rgb, double delta)
{
    const HSL hsl = RGB2HSL(rgb);
    const double lightness = std::clamp(hsl.lightness() + delta, 0.0, 1.0);
    return HSL2RGB(HSL(255, hsl.hue(), hsl.saturation(), lightness));
}

} // namespace

QString shortHex(const QString &text)
{
    if (text.toLower() == QLatin1String("transparent")) {
        return QStringLiteral("transparent");
    }
    QString s = text.toUpper();
    const qsizetype hash = s.indexOf(QLatin1Char('#'));
    if (hash >= 0) {
        s = s.mid(hash + 1);
    }
    return s.size() > 6 ? s.right(6) : s;
}

RGB HEX2RGB(const QString &text)
{
    if (text == QLatin1String("null")) {
        return RGB(255, 0, 0, 0);
    }
    const QString s = shortHex(text);
    if (s.size() != 6) {
        QVLogger::get(QStringLiteral("Colors"))
            .info(QStringLiteral("colors Invalid hex color ") + text);
    }
    return RGB(255, hexPair(s, 0), hexPair(s, 2), hexPair(s, 4));
}

HSL RGB2HSL(const RGB &rgb)
{
    const double r = rgb.red() / 255.0;
    const double g = rgb.green() / 255.0;
    const double b = rgb.blue() / 255.0;
    const double max = std::max({ r, g, b });
    const double min = std::min({ r, g, b });
    const double lightness = (max + min) / 2;
    if (max == min) {
        return HSL(255, 0, 0, lightness);
    }
    const double d = max - min;
    // Greys have already returned, so max exceeds min and neither divisor can be zero.
    const double saturation = lightness > 0.5 ? d / (2 - max - min) : d / (max + min);
    double h;
    if (max == r) {
        // Adding 6 where blue exceeds green keeps the hue from going negative: 255, 0, 255 gives
        // -1 + 6 = 5 sixths of a turn, or 300 degrees.
        h = (g - b) / d + (g < b ? 6 : 0);
    } else if (max == g) {
        h = (b - r) / d + 2;
    } else {
        h = (r - g) / d + 4;
    }
    return HSL(255, h / 6 * 360, saturation, lightness);
}

RGB HSL2RGB(const HSL &hsl)
{
    const double h = bound01(hsl.hue(), 360);
    const double s = bound01(hsl.saturation() * 100, 100);
    const double l = bound01(hsl.lightness() * 100, 100);
    double r, g, b;
    if (s == 0) {
        r = g = b = l;
    } else {
        const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
        const double p = 2 * l - q;
        r = channel(p, q, h + 1.0 / 3);
        g = channel(p, q, h);
        b = channel(p, q, h - 1.0 / 3);
    }
    return RGB(255, roundChannel(r * 255), roundChannel(g * 255), roundChannel(b * 255));
}

RGB darken(const RGB &rgb, int amount)
{
    return shiftLightness(rgb, -(amount / 255.0));
}

RGB lighten(const RGB &rgb, int amount)
{
    return shiftLightness(rgb, amount / 255.0);
}

} // namespace qv
