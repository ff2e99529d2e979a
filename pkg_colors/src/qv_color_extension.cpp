/*
 * Carries QColor values into RGB, lets the colour library do the arithmetic and builds a QColor
 * from the result. darken() and lighten() work on an opaque copy, and withAlphaOf() then puts the
 * caller's alpha back. Blending and luminance read the toolkit's floating-point channels directly
 * instead. nearestWithContrast() searches by calling contrastRatio(), which rests on
 * relativeLuminance().
 */
#include <pkg_colors/qv_color_extension.h>
#include <pkg_colors/qv_colors.h>

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// A component in 0..1 as a byte: x x 255 rounded halves away from zero, lowest eight bits
// (so 1.0 gives 255).
int toInt8(double x)
{
    // Converting a NaN or an infinity to an integer is undefined, so both stop here.
    if (!std::isfinite(x)) {
        return 0;
    }
    return static_cast<int>(static_cast<qint64>(std::round(x * 255)) & 0xFF);
}

// The amount on a 0..255 scale as a whole percentage, rounded halves away from zero.
int percentage(int amount)
{
    return static_cast<int>(std::round(amount / 255.0 * 100));
}

QColor withAlphaOf(const QColor &receiver, const RGB &rgb)
{
    return QColor(rgb.red(), rgb.green(), rgb.blue(), toInt8(receiver.alphaF()));
}

RGB opaqueRgb(const QColor &color)
{
    return RGB(255, toInt8(color.redF()), toInt8(color.greenF()), toInt8(color.blueF()));
}

} // namespace

namespace ColorExtension {

RGB toRGB(const QColor &color)
{
    return RGB(toInt8(color.alphaF()), toInt8(color.redF()), toInt8(color.greenF()),
        toInt8(color.blueF()));
}

QColor monochrome(const QColor &color)
{
    return RgbExtension::toColor(toRGB(color).monochrome());
}

QColor mostContrastingBlackOrWhite(const QColor &color)
{
    return RgbExtension::toColor(toRGB(color).mostContrastingBlackOrWhite());
}

// Two scales follow each other: an amount of 51 becomes 20 percent, and qv::darken() divides that
// 20 by 255, so the lightness falls by about 0.078. A negative amount lightens.
QColor darken(const QColor &color, int amount)
{
    return withAlphaOf(color, qv::darken(opaqueRgb(color), percentage(amount)));
}

QColor lighten(const QColor &color, int amount)
{
    return withAlphaOf(color, qv::lighten(opaqueRgb(color), percentage(amount)));
}

QColor fromText(const QString &text)
{
    // h = h x 31 + u in 64-bit arithmetic that wraps: done in unsigned arithmetic, where
    // wrapping is defined, and read back as two's complement.
    quint64 h = 0;
    for (const QChar unit : text) {
        h = h * 31u + unit.unicode();
    }
    // |h| as an unsigned magnitude, so that the most negative value needs no signed negation.
    const quint64 magnitude = static_cast<qint64>(h) < 0 ? 0u - h : h;
    // The text "ab" gives 97 x 31 + 98 = 3105, or 0x0C21: red 0, green 33, blue 12. Green takes
    // the lowest byte and blue the middle one; swapping them would change the colours that texts
    // get.
    const quint64 c = magnitude % (quint64(1) << 24);
    const int red = static_cast<int>((c >> 16) & 0xFF);
    const int green = static_cast<int>(c & 0xFF);
    const int blue = static_cast<int>((c >> 8) & 0xFF);
    return QColor(red, green, blue, 255);
}

QColor withAlpha(const QColor &color, int alpha)
{
    QColor result = color;
    result.setAlpha(alpha);
    return result;
}

QColor withOpacity(const QColor &color, double opacity)
{
    QColor result = color;
    result.setAlphaF(static_cast<float>(opacity));
    return result;
}

QColor over(const QColor &color, const QColor &background)
{
    const double a = color.alphaF();
    // Red at alpha 0.5 over white keeps red at 1 and gives green and blue 0 x 0.5 + 1 x 0.5 = 0.5.
    const auto mix = [a](double top, double bottom) { return top * a + bottom * (1 - a); };
    return QColor::fromRgbF(static_cast<float>(mix(color.redF(), background.redF())),
        static_cast<float>(mix(color.greenF(), background.greenF())),
        static_cast<float>(mix(color.blueF(), background.blueF())));
}

double relativeLuminance(const QColor &color)
{
    const auto linear = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF())
        + 0.0722 * linear(color.blueF());
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // The 0.05 keeps the divisor above zero for black; black and white give 1.05 / 0.05 = 21.
    // Taking max and min makes the argument order irrelevant.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor nearestWithContrast(const QColor &color, const QColor &background, double ratio)
{
    if (contrastRatio(color, background) >= ratio) {
        return color;
    }
    // Qt reports a hue of -1 for greys; 0 serves as well, since their saturation is 0.
    const double hue = std::max(0.0, double(color.hslHueF()));
    const double saturation = color.hslSaturationF();
    const double lightness = color.lightnessF();
    const auto at = [&](double l) {
        QColor c = QColor::fromHslF(static_cast<float>(hue), static_cast<float>(saturation),
            static_cast<float>(std::clamp(l, 0.0, 1.0)));
        // Byte channels, as the colour is painted.
        c = QColor(c.red(), c.green(), c.blue(), color.alpha());
        return c;
    };
    QColor best = color;
    double bestRatio = contrastRatio(color, background);
    constexpr int kSteps = 1000;
    for (int step = 1; step <= kSteps; ++step) {
        // The darker candidate comes first, so it wins when both directions reach the ratio at the
        // same step.
        for (const double l :
            { lightness - double(step) / kSteps, lightness + double(step) / kSteps }) {
            // Past one end of the range, the search goes on in the other direction alone; 1000
            // steps span the whole range from any starting lightness.
            if (l < 0 || l > 1) {
                continue;
            }
            const QColor candidate = at(l);
            const double r = contrastRatio(candidate, background);
            if (r >= ratio) {
                return candidate;
            }
            // The strict comparison keeps the earlier candidate, nearer in lightness, when ratios
            // are equal.
            if (r > bestRatio) {
                best = candidate;
                bestRatio = r;
            }
        }
    }
    return best;
}

} // namespace ColorExtension

namespace RgbExtension {

QColor toColor(const RGB &rgb)
{
    return QColor(rgb.red(), rgb.green(), rgb.blue(), static_cast<int>(rgb.alpha() & 0xFF));
}

} // namespace RgbExtension

} // namespace qv
