/*
 * Makes changed copies and blends of a theme extension with four colours.
 */
#include "qv_copy_with_p.h"

#include <pkg_themes/extensions/qv_drawer_menu_item_theme_extension.h>
#include <pkg_themes/qv_lerp.h>

namespace qv {

// Unset means "keep", so this cannot clear a colour that is already set; it can only put another
// in its place.
QVDrawerMenuItemThemeExtension QVDrawerMenuItemThemeExtension::copyWith(
    const QVDrawerMenuItemThemeExtensionValues &changes) const
{
    QVDrawerMenuItemThemeExtension result = *this;
    takeIfSet(result.color1, changes.color1);
    takeIfSet(result.color2, changes.color2);
    takeIfSet(result.color3, changes.color3);
    takeIfSet(result.color4, changes.color4);
    return result;
}

// Builds a new extension from both sides, changing neither; a colour without a line here would
// stay unset in it.
QVDrawerMenuItemThemeExtension QVDrawerMenuItemThemeExtension::lerpWith(
    const QVDrawerMenuItemThemeExtension &other, double t) const
{
    QVDrawerMenuItemThemeExtension result;
    result.color1 = lerpColor(color1, other.color1, t);
    result.color2 = lerpColor(color2, other.color2, t);
    result.color3 = lerpColor(color3, other.color3, t);
    result.color4 = lerpColor(color4, other.color4, t);
    return result;
}

} // namespace qv
