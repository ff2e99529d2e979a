#pragma once

#include <QColor>

#include <optional>

namespace qv {

// Interpolation of the small values that themes are made of. `t` runs from 0 (the first value)
// to 1 (the second) and may overshoot. An absent value takes part as follows, everywhere in the
// kit: two absent values give an absent value; an absent colour is the other colour with its
// alpha scaled to nothing; an absent number counts as 0.

// The colour between `a` and `b`, channel by channel (alpha included), rounded and clamped to
// 0..255. An absent side: the other colour with its alpha scaled by t (or 1 - t).
std::optional<QColor> lerpColor(
    const std::optional<QColor> &a, const std::optional<QColor> &b, double t);

// The colour between two present colours.
QColor lerpColor(const QColor &a, const QColor &b, double t);

// a + (b - a) * t, an absent side counting as 0; absent when both are absent.
std::optional<double> lerpDouble(std::optional<double> a, std::optional<double> b, double t);

// A colour with its alpha multiplied by `factor` (clamped to 0..255).
QColor scaleAlpha(const QColor &color, double factor);

} // namespace qv
