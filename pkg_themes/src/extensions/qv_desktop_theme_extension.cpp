/*
 * Makes changed copies and blends of a theme extension with a size and two colours.
 */
#include <pkg_themes/extensions/qv_desktop_theme_extension.h>
#include <pkg_themes/qv_lerp.h>

namespace qv {

QVDesktopThemeExtension QVDesktopThemeExtension::copyWith(
    const QVDesktopThemeChanges &changes) const
{
    return QVDesktopThemeExtension(changes.size.value_or(size),
        changes.color1 ? changes.color1 : color1, changes.color2 ? changes.color2 : color2);
}

// The size is a straight line in t: from 10 to 20 at t = 0.25 it is 12.5. Nothing clamps t.
QVDesktopThemeExtension QVDesktopThemeExtension::lerpWith(
    const QVDesktopThemeExtension &other, double t) const
{
    return QVDesktopThemeExtension(size + (other.size - size) * t,
        lerpColor(color1, other.color1, t), lerpColor(color2, other.color2, t));
}

} // namespace qv
