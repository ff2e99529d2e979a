/*
 * Builds a theme from four colours and BaseTheme's default options, with #B01842 serving as both
 * accent and primary.
 */
#include "brand_values_p.h"

#include <pkg_themes/qv_theme_data_extension.h>
#include <pkg_themes/themes/theme_pralo.h>

namespace qv {

using namespace brand;

ThemePralo::ThemePralo()
    : BaseTheme(rgb(0xB01842), rgb(0xB01842), rgb(0x00ADF0), rgb(0xBEDCF9))
{
    build();
}

const ThemePralo &ThemePralo::instance()
{
    static const ThemePralo theme;
    return theme;
}

} // namespace qv
