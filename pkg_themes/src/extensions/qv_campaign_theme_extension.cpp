#include <pkg_themes/extensions/qv_campaign_theme_extension.h>
#include <pkg_themes/qv_lerp.h>

namespace qv {

QVCampaignThemeExtension QVCampaignThemeExtension::copyWith(
    const QVCampaignThemeExtensionValues &changes) const
{
    QVCampaignThemeExtension result = *this;
    if (changes.color1) {
        result.color1 = changes.color1;
    }
    if (changes.color2) {
        result.color2 = changes.color2;
    }
    if (changes.color3) {
        result.color3 = changes.color3;
    }
    if (changes.color4) {
        result.color4 = changes.color4;
    }
    if (changes.color5) {
        result.color5 = changes.color5;
    }
    if (changes.color6) {
        result.color6 = changes.color6;
    }
    if (changes.color7) {
        result.color7 = changes.color7;
    }
    if (changes.color8) {
        result.color8 = changes.color8;
    }
    if (changes.color9) {
        result.color9 = changes.color9;
    }
    return result;
}

QVCampaignThemeExtension QVCampaignThemeExtension::lerpWith(
    const QVCampaignThemeExtension &other, double t) const
{
    QVCampaignThemeExtension result;
    result.color1 = lerpColor(color1, other.color1, t);
    result.color2 = lerpColor(color2, other.color2, t);
    result.color3 = lerpColor(color3, other.color3, t);
    result.color4 = lerpColor(color4, other.color4, t);
    result.color5 = lerpColor(color5, other.color5, t);
    result.color6 = lerpColor(color6, other.color6, t);
    result.color7 = lerpColor(color7, other.color7, t);
    result.color8 = lerpColor(color8, other.color8, t);
    result.color9 = lerpColor(color9, other.color9, t);
    return result;
}

} // namespace qv
