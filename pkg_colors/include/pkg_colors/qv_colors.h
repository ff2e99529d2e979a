#pragma once

#include <pkg_colors/qv_color_table.h>
#include <pkg_colors/qv_rgb.h>

#include <QString>

// Conversions between hex texts, RGB and HSL, and lightening and darkening through HSL. None of
// them fails; texts of any form give a colour.
namespace qv {

// The hex digits of a colour text, upper-cased: everything up to and including the first "#"
// dropped, then only the last six characters kept. "transparent" (any case) stays
// "transparent".
QString shortHex(const QString &text);

// The opaque colour of a hex text. "null" is black; pairs that are not hexadecimal, or lie
// beyond the end, give 0. A text whose shortHex() is not six characters long is logged at INFO
// on the logger "Colors" and converted all the same.
RGB HEX2RGB(const QString &text);

// The HSL of the clamped channels; alpha 255.
HSL RGB2HSL(const RGB &rgb);

// The RGB of an HSL, channels rounded halves away from zero; alpha 255 (the HSL's alpha is
// not used).
RGB HSL2RGB(const HSL &hsl);

// The colour with its HSL lightness lowered by amount / 255 (clamped to 0..1); alpha 255.
RGB darken(const RGB &rgb, int amount);

// The colour with its HSL lightness raised by amount / 255 (clamped to 0..1); alpha 255.
RGB lighten(const RGB &rgb, int amount);

} // namespace qv
