#pragma once

#include <pkg_colors/qv_rgb.h>

#include <QColor>
#include <QString>

namespace qv {

// Bridges the toolkit's colour and the colour library: the arithmetic is done on RGB and HSL,
// QColor is only converted at the edge.
namespace ColorExtension {

// An RGB whose alpha, red, green and blue are each component x 255, rounded halves away from
// zero, lowest eight bits.
RGB toRGB(const QColor &color);

// The grey version of the colour; the alpha survives.
QColor monochrome(const QColor &color);

// Opaque black or opaque white, whichever contrasts most with the colour.
QColor mostContrastingBlackOrWhite(const QColor &color);

// The colour darkened by an amount on a 0..255 scale: the amount becomes a whole percentage
// (amount / 255 x 100, rounded), which lowers the HSL lightness by percentage / 255. The
// alpha survives.
QColor darken(const QColor &color, int amount);

// As darken(), raising the lightness.
QColor lighten(const QColor &color, int amount);

// An opaque colour derived from a text: equal texts always give the same colour, the empty
// text gives black.
QColor fromText(const QString &text);

// The colour with its alpha set to `alpha` (0..255).
QColor withAlpha(const QColor &color, int alpha);

// The colour with its alpha set to `opacity` (0..1).
QColor withOpacity(const QColor &color, double opacity);

// The opaque colour that `color` shows when painted over `background` (its alpha blends it;
// the background's own alpha is ignored).
QColor over(const QColor &color, const QColor &background);

// The relative luminance of the colour's red, green and blue (0 for black, 1 for white), as the
// common accessibility guideline defines it; the alpha is ignored.
double relativeLuminance(const QColor &color);

// The contrast ratio of two opaque colours, from 1 (equal luminance) to 21 (black and white).
double contrastRatio(const QColor &a, const QColor &b);

// The colour itself when it reaches `ratio` against `background`; otherwise the colour of the
// same hue and saturation whose lightness lies nearest to its own and reaches the ratio (the
// lightness searched in steps of 1/1000 in both directions). The alpha survives. When no
// lightness reaches the ratio, the one that comes closest.
QColor nearestWithContrast(const QColor &color, const QColor &background, double ratio);

} // namespace ColorExtension

namespace RgbExtension {

// The toolkit colour (sRGB) of an RGB: the clamped channels / 255 and the alpha's lowest eight
// bits / 255.
QColor toColor(const RGB &rgb);

} // namespace RgbExtension

} // namespace qv
