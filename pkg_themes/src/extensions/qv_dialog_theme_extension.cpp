#include <pkg_themes/extensions/qv_dialog_theme_extension.h>
#include <pkg_themes/qv_lerp.h>

namespace qv {

QVDialogThemeExtension QVDialogThemeExtension::copyWith(
    const QVDialogThemeExtensionValues &changes) const
{
    QVDialogThemeExtension result = *this;
    if (changes.textStyle) {
        result.textStyle = changes.textStyle;
    }
    if (changes.accentColor) {
        result.accentColor = changes.accentColor;
    }
    if (changes.backgroundColor) {
        result.backgroundColor = changes.backgroundColor;
    }
    if (changes.neutralColor) {
        result.neutralColor = changes.neutralColor;
    }
    if (changes.onAccentColor) {
        result.onAccentColor = changes.onAccentColor;
    }
    if (changes.onBackgroundColor) {
        result.onBackgroundColor = changes.onBackgroundColor;
    }
    if (changes.onNeutralColor) {
        result.onNeutralColor = changes.onNeutralColor;
    }
    if (changes.decoration1) {
        result.decoration1 = changes.decoration1;
    }
    if (changes.decoration2) {
        result.decoration2 = changes.decoration2;
    }
    if (changes.decoration3) {
        result.decoration3 = changes.decoration3;
    }
    return result;
}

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
