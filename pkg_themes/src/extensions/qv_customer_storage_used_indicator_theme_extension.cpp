/*
 * Makes changed copies and blends of a theme extension with three colours.
 */
#include "qv_copy_with_p.h"

#include <pkg_themes/extensions/qv_customer_storage_used_indicator_theme_extension.h>
#include <pkg_themes/qv_lerp.h>

namespace qv {

// Edits a copy, so this object stays as it is, and changes with nothing set give back an equal
// extension.
QVCustomerStorageUsedIndicatorThemeExtension QVCustomerStorageUsedIndicatorThemeExtension::copyWith(
    const QVCustomerStorageUsedIndicatorThemeExtensionValues &changes) const
{
    QVCustomerStorageUsedIndicatorThemeExtension result = *this;
    takeIfSet(result.color1, changes.color1);
    takeIfSet(result.color2, changes.color2);
    takeIfSet(result.color3, changes.color3);
    return result;
}

// Each colour is blended with its namesake at the same t, so all three move in step.
QVCustomerStorageUsedIndicatorThemeExtension QVCustomerStorageUsedIndicatorThemeExtension::lerpWith(
    const QVCustomerStorageUsedIndicatorThemeExtension &other, double t) const
{
    QVCustomerStorageUsedIndicatorThemeExtension result;
    result.color1 = lerpColor(color1, other.color1, t);
    result.color2 = lerpColor(color2, other.color2, t);
    result.color3 = lerpColor(color3, other.color3, t);
    return result;
}

} // namespace qv
