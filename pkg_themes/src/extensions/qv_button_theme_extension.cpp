/*
 * Makes changed copies and blends of the button measurements and flags that a theme carries.
 */
#include "qv_copy_with_p.h"

#include <pkg_themes/extensions/qv_button_theme_extension.h>
#include <pkg_themes/qv_lerp.h>

namespace qv {

// Passing only minWidth = 80 changes the width and keeps the other six fields.
QVButtonThemeExtension QVButtonThemeExtension::copyWith(
    const QVButtonThemeExtensionValues &changes) const
{
    QVButtonThemeExtension result = *this;
    takeIfSet(result.minWidth, changes.minWidth);
    takeIfSet(result.minHeight, changes.minHeight);
    takeIfSet(result.extra, changes.extra);
    takeIfSet(result.spacing, changes.spacing);
    takeIfSet(result.extraFlag, changes.extraFlag);
    takeIfSet(result.showIcon, changes.showIcon);
    takeIfSet(result.iconButtonShowIcon, changes.iconButtonShowIcon);
    return result;
}

// Measurements move with t, but the flags ignore it: even at t = 0 the result has the other
// theme's flags, so it need not equal this one. A new field needs a line here, or blends will drop
// it.
QVButtonThemeExtension QVButtonThemeExtension::lerpWith(
    const QVButtonThemeExtension &other, double t) const
{
    QVButtonThemeExtension result;
    // The flags do not blend: they are the target's from the first step on.
    result.minWidth = lerpDouble(minWidth, other.minWidth, t);
    result.minHeight = lerpDouble(minHeight, other.minHeight, t);
    result.extra = lerpDouble(extra, other.extra, t);
    result.spacing = lerpDouble(spacing, other.spacing, t);
    result.extraFlag = other.extraFlag;
    result.showIcon = other.showIcon;
    result.iconButtonShowIcon = other.iconButtonShowIcon;
    return result;
}

} // namespace qv
