/*
 * Builds a theme from four colours with no options, so its dark app bar is the primary's grey,
 * #4F4F4F.
 */
#include "brand_values_p.h"

#include <pkg_themes/qv_theme_data_extension.h>
#include <pkg_themes/themes/theme_tandrel.h>

namespace qv {

using namespace brand;

ThemeTandrel::ThemeTandrel()
    : BaseTheme(rgb(0xED2E1C), rgb(0x3949AB), rgb(0x00ADF0), rgb(0xBEDCF9))
{
    build();
}

const ThemeTandrel &ThemeTandrel::instance()
{
    static const ThemeTandrel theme;
    return theme;
}

} // namespace qv
