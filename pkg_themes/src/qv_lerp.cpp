/*
 * Blends colours and numbers between two values at position t, fading an absent colour in or out
 * through its alpha and counting an absent number as 0.
 */
#include <pkg_themes/qv_lerp.h>

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

int channel(double value)
{
    // Rounding comes before the clamp, so 127.5 becomes 128 and a t outside 0 to 1 still yields a
    // channel within 0 to 255.
    return std::clamp(static_cast<int>(std::lround(value)), 0, 255);
}

} // namespace

QColor lerpColor(const QColor &a, const QColor &b, double t)
{
    auto mix = [t](int x, int y) { return channel(x + (y - x) * t); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()),
        mix(a.alpha(), b.alpha()));
}

std::optional<QColor> lerpColor(
    const std::optional<QColor> &a, const std::optional<QColor> &b, double t)
{
    if (!a && !b) {
        return std::nullopt;
    }
    // With one side absent only alpha moves: b with alpha 200 at t 0.25 comes out with alpha 50
    // and its own hue.
    if (!a) {
        return scaleAlpha(*b, t);
    }
    if (!b) {
        return scaleAlpha(*a, 1.0 - t);
    }
    return lerpColor(*a, *b, t);
}

std::optional<double> lerpDouble(std::optional<double> a, std::optional<double> b, double t)
{
    if (!a && !b) {
        return std::nullopt;
    }
    const double from = a.value_or(0.0);
    const double to = b.value_or(0.0);
    return from + (to - from) * t;
}

QColor scaleAlpha(const QColor &color, double factor)
{
    QColor result = color;
    result.setAlpha(channel(color.alpha() * factor));
    return result;
}

} // namespace qv
