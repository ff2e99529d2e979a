/*
 * Makes changed copies and blends of a theme extension with two colours.
 */
#include "qv_copy_with_p.h"

#include <pkg_themes/extensions/qv_drawer_menu_theme_extension.h>
#include <pkg_themes/qv_lerp.h>

namespace qv {

// Starts from this object's values, so an unset change needs no handling.
QVDrawerMenuThemeExtension QVDrawerMenuThemeExtension::copyWith(
    const QVDrawerMenuThemeExtensionValues &changes) const
{
    QVDrawerMenuThemeExtension result = *this;
    takeIfSet(result.color1, changes.color1);
    takeIfSet(result.color2, changes.color2);
    return result;
}

// Here the result starts out new, so both colours must be assigned.
QVDrawerMenuThemeExtension QVDrawerMenuThemeExtension::lerpWith(
    const QVDrawerMenuThemeExtension &other, double t) const
{
    QVDrawerMenuThemeExtension result;
    result.color1 = lerpColor(color1, other.color1, t);
    result.color2 = lerpColor(color2, other.color2, t);
    return result;
}

} // namespace qv
