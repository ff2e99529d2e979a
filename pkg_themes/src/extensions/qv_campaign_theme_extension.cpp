/*
 * Makes changed copies and blends of a theme extension with nine numbered colours, each handled on
 * its own by the same rule.
 */
#include "qv_copy_with_p.h"

#include <pkg_themes/extensions/qv_campaign_theme_extension.h>
#include <pkg_themes/qv_lerp.h>

namespace qv {

// Starts as a full copy, so a change to color3 alone keeps the other eight. A colour missing from
// this list would ignore its change without any error.
QVCampaignThemeExtension QVCampaignThemeExtension::copyWith(
    const QVCampaignThemeExtensionValues &changes) const
{
    QVCampaignThemeExtension result = *this;
    takeIfSet(result.color1, changes.color1);
    takeIfSet(result.color2, changes.color2);
    takeIfSet(result.color3, changes.color3);
    takeIfSet(result.color4, changes.color4);
    takeIfSet(result.color5, changes.color5);
    takeIfSet(result.color6, changes.color6);
    takeIfSet(result.color7, changes.color7);
    takeIfSet(result.color8, changes.color8);
    takeIfSet(result.color9, changes.color9);
    return result;
}

// Pairs colours by number. The result starts out new, so a colour left out here would be lost
// during a blend.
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
