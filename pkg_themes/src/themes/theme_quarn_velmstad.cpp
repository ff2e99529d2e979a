/*
 * Builds a theme from four colours with no options, so its light app bar takes the primary #005CB2
 * with white on it.
 */
#include "brand_values_p.h"

#include <pkg_themes/qv_theme_data_extension.h>
#include <pkg_themes/themes/theme_quarn_velmstad.h>

namespace qv {

using namespace brand;

ThemeQuarnVelmstad::ThemeQuarnVelmstad()
    : BaseTheme(rgb(0xED2E1C), rgb(0x005CB2), rgb(0x00ADF0), rgb(0xCCF1FF))
{
    build();
}

const ThemeQuarnVelmstad &ThemeQuarnVelmstad::instance()
{
    static const ThemeQuarnVelmstad theme;
    return theme;
}

} // namespace qv
