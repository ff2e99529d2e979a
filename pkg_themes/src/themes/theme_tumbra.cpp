/*
 * Builds a theme from four colours and overrides from() to replace the app bar that BaseTheme
 * produces.
 */
#include "brand_values_p.h"

#include <pkg_themes/qv_theme_data_extension.h>
#include <pkg_themes/themes/theme_tumbra.h>

namespace qv {

using namespace brand;

ThemeTumbra::ThemeTumbra()
    : BaseTheme(rgb(0xED2E1C), rgb(0x1E358C), rgb(0x001489), rgb(0xBEDCF9))
{
    build();
}

const ThemeTumbra &ThemeTumbra::instance()
{
    static const ThemeTumbra theme;
    return theme;
}

QVThemeData ThemeTumbra::from(const QVThemeData &base) const
{
    QVThemeData d = BaseTheme::from(base);
    // A fresh object replaces the whole app-bar theme, so a field not set below has
    // QVAppBarTheme's default, not BaseTheme's value.
    QVAppBarTheme appBar;
    if (QVThemeDataExtension::isLight(base)) {
        appBar.backgroundColor = kWhite;
        appBar.foregroundColor = d.colorScheme.primary;
        appBar.iconColor = d.colorScheme.primary;
    } else {
        appBar.backgroundColor = darkened(kWhite, 100);
        // Contrast is taken against plain white, which gives black on the #D8D8D8 bar.
        appBar.foregroundColor = ColorExtension::mostContrastingBlackOrWhite(kWhite);
        appBar.iconColor = ColorExtension::mostContrastingBlackOrWhite(kWhite);
    }
    appBar.centerTitle = false;
    d.appBarTheme = appBar;
    return d;
}

} // namespace qv
