#include <pkg_themes/extensions/qv_form_field_theme_extension.h>
#include <pkg_themes/qv_lerp.h>

namespace qv {

QVFormFieldThemeExtension QVFormFieldThemeExtension::copyWith(
    const QVFormFieldThemeExtensionValues &changes) const
{
    QVFormFieldThemeExtension result = *this;
    if (changes.padding1) {
        result.padding1 = changes.padding1;
    }
    if (changes.decoration1) {
        result.decoration1 = changes.decoration1;
    }
    if (changes.padding2) {
        result.padding2 = changes.padding2;
    }
    if (changes.decoration2) {
        result.decoration2 = changes.decoration2;
    }
    return result;
}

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
