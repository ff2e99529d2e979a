/*
 * Makes changed copies and blends of the dialog settings: a text style, six colours and three
 * decorations. BaseTheme::from() fills in the six colours when the brand supplies no such
 * extension.
 */
#include "qv_copy_with_p.h"

#include <pkg_themes/extensions/qv_dialog_theme_extension.h>
#include <pkg_themes/qv_lerp.h>

namespace qv {

// A text style or decoration is replaced whole, not merged: a changed textStyle that holds only a
// font size also drops the old style's colour. To alter one part, copy the current value, edit it
// and pass that.
QVDialogThemeExtension QVDialogThemeExtension::copyWith(
    const QVDialogThemeExtensionValues &changes) const
{
    QVDialogThemeExtension result = *this;
    takeIfSet(result.textStyle, changes.textStyle);
    takeIfSet(result.accentColor, changes.accentColor);
    takeIfSet(result.backgroundColor, changes.backgroundColor);
    takeIfSet(result.neutralColor, changes.neutralColor);
    takeIfSet(result.onAccentColor, changes.onAccentColor);
    takeIfSet(result.onBackgroundColor, changes.onBackgroundColor);
    takeIfSet(result.onNeutralColor, changes.onNeutralColor);
    takeIfSet(result.decoration1, changes.decoration1);
    takeIfSet(result.decoration2, changes.decoration2);
    takeIfSet(result.decoration3, changes.decoration3);
    return result;
}

// Text style and decorations go through the lerp of their own type, the colours through lerpColor,
// all with the same t.
QVDialogThemeExtension QVDialogThemeExtension::lerpWith(
    const QVDialogThemeExtension &other, double t) const
{
    QVDialogThemeExtension result;
    result.textStyle = QVTextStyle::lerp(textStyle, other.textStyle, t);
    result.accentColor = lerpColor(accentColor, other.accentColor, t);
    result.backgroundColor = lerpColor(backgroundColor, other.backgroundColor, t);
    result.neutralColor = lerpColor(neutralColor, other.neutralColor, t);
    result.onAccentColor = lerpColor(onAccentColor, other.onAccentColor, t);
    result.onBackgroundColor = lerpColor(onBackgroundColor, other.onBackgroundColor, t);
    result.onNeutralColor = lerpColor(onNeutralColor, other.onNeutralColor, t);
    result.decoration1 = QVBoxDecoration::lerp(decoration1, other.decoration1, t);
    result.decoration2 = QVBoxDecoration::lerp(decoration2, other.decoration2, t);
    result.decoration3 = QVBoxDecoration::lerp(decoration3, other.decoration3, t);
    return result;
}

} // namespace qv
