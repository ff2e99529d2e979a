#include <pkg_colors/qv_color_extension.h>
#include <pkg_colors/qv_colors.h>

#include <cmath>

namespace qv {

namespace {

// A component in 0..1 as a byte: x x 255 rounded halves away from zero, lowest eight bits
// (so 1.0 gives 255).
int toInt8(double x)
{
    if (!std::isfinite(x))
        return 0;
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
    for (const QChar unit : text)
        h = h * 31u + unit.unicode();
    // |h| as an unsigned magnitude, so that the most negative value needs no signed negation.
    const quint64 magnitude = static_cast<qint64>(h) < 0 ? 0u - h : h;
    const quint64 c = magnitude % (quint64(1) << 24);
    const int red = static_cast<int>((c >> 16) & 0xFF);
    const int green = static_cast<int>(c & 0xFF);
    const int blue = static_cast<int>((c >> 8) & 0xFF);
    return QColor(red, green, blue, 255);
}

} // namespace ColorExtension

namespace RgbExtension {

QColor toColor(const RGB &rgb)
{
    return QColor(rgb.red(), rgb.green(), rgb.blue(), static_cast<int>(rgb.alpha() & 0xFF));
}

} // namespace RgbExtension

} // namespace qv
