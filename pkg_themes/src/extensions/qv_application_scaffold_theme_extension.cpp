/*
 * Makes changed copies and blends of a theme extension with two colours; neither method alters the
 * object it is called on.
 */
#include "qv_copy_with_p.h"

#include <pkg_themes/extensions/qv_application_scaffold_theme_extension.h>
#include <pkg_themes/qv_lerp.h>

namespace qv {

QVApplicationScaffoldThemeExtension QVApplicationScaffoldThemeExtension::copyWith(
    const QVApplicationScaffoldThemeExtensionValues &changes) const
{
    QVApplicationScaffoldThemeExtension result = *this;
    takeIfSet(result.color1, changes.color1);
    takeIfSet(result.color2, changes.color2);
    return result;
}

// The result starts out new, not as a copy, so a colour not assigned here would be lost.
QVApplicationScaffoldThemeExtension QVApplicationScaffoldThemeExtension::lerpWith(
    const QVApplicationScaffoldThemeExtension &other, double t) const
{
    QVApplicationScaffoldThemeExtension result;
    result.color1 = lerpColor(color1, other.color1, t);
    result.color2 = lerpColor(color2, other.color2, t);
    return result;
}

} // namespace qv
