/*
 * Makes changed copies and blends of a theme extension with two pairs of padding and decoration.
 */
#include "qv_copy_with_p.h"

#include <pkg_themes/extensions/qv_form_field_theme_extension.h>
#include <pkg_themes/qv_lerp.h>

namespace qv {

// A padding is replaced with all its sides at once, and a decoration with its colour, border and
// radius; the members of a pair can be changed separately.
QVFormFieldThemeExtension QVFormFieldThemeExtension::copyWith(
    const QVFormFieldThemeExtensionValues &changes) const
{
    QVFormFieldThemeExtension result = *this;
    takeIfSet(result.padding1, changes.padding1);
    takeIfSet(result.decoration1, changes.decoration1);
    takeIfSet(result.padding2, changes.padding2);
    takeIfSet(result.decoration2, changes.decoration2);
    return result;
}

// Each value is blended by its own type's lerp, and the shared t keeps padding and decoration in
// step.
QVFormFieldThemeExtension QVFormFieldThemeExtension::lerpWith(
    const QVFormFieldThemeExtension &other, double t) const
{
    QVFormFieldThemeExtension result;
    result.padding1 = QVEdgeInsets::lerp(padding1, other.padding1, t);
    result.decoration1 = QVBoxDecoration::lerp(decoration1, other.decoration1, t);
    result.padding2 = QVEdgeInsets::lerp(padding2, other.padding2, t);
    result.decoration2 = QVBoxDecoration::lerp(decoration2, other.decoration2, t);
    return result;
}

} // namespace qv
