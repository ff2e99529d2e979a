/*
 * Defines one brand theme as a set of colours and extensions handed to BaseTheme, plus a few
 * corrections in from(). The constructor passes the values up and then calls build(); instance()
 * creates the one shared object on first use.
 */
#include "brand_values_p.h"

#include <pkg_themes/qv_theme_data_extension.h>
#include <pkg_themes/themes/theme_grindel.h>

namespace qv {

using namespace brand;

// The scaffold extension sits in separate light and dark lists because its colours differ, and
// QVThemeExtensions holds just one entry per type.
ThemeGrindel::ThemeGrindel()
    : BaseTheme(rgb(0xD82331), rgb(0x1A255E), rgb(0xE9E9ED), rgb(0x7171B4),
        BaseThemeOptions { .appBar = kWhite,
            .onAppBar = rgb(0x1A255E),
            .extensions = { brandButtons(),
                colors<QVCustomerStorageUsedIndicatorThemeExtension>(
                    rgb(0xCCC9FF), rgb(0x7171B4), rgb(0x1A255E)),
                campaign({ kTransparent, kTransparent, rgb(0x1A255E), rgb(0xCCC9FF), rgb(0x7171B4),
                    rgb(0xCCC9FF), rgb(0x1A255E), rgb(0xCCC9FF), rgb(0x9E9CE3) }),
                colors<QVDrawerMenuThemeExtension>(rgb(0x1A255E)),
                colors<QVDrawerMenuItemThemeExtension>(
                    rgb(0x1A255E), rgb(0xE9EAEE), rgb(0x9E9CE3), kWhite),
                std::make_shared<QVDesktopThemeExtension>(50, kTransparent, kBlack87) },
            .extensionsLight = { colors<QVApplicationScaffoldThemeExtension>(
                rgb(0xF7F7F7), rgb(0xF0F0F0)) },
            .extensionsDark = { colors<QVApplicationScaffoldThemeExtension>(
                darkened(rgb(0xF7F7F7), 200), darkened(rgb(0xF0F0F0), 100)) },
            .withDefaultButtonShapes = true })
{
    // A virtual call made from this body reaches this class's overrides, which it would not do
    // from BaseTheme's constructor.
    build();
}

const ThemeGrindel &ThemeGrindel::instance()
{
    static const ThemeGrindel theme;
    return theme;
}

QVThemeData ThemeGrindel::from(const QVThemeData &base) const
{
    // Starting from BaseTheme's result means that only the fields assigned below differ from it.
    QVThemeData d = BaseTheme::from(base);
    // The brightness is read from the base passed in, not from the copy being changed.
    if (QVThemeDataExtension::isLight(base)) {
        d.iconTheme.color = kBlack;
        d.appBarTheme.backgroundColor = rgb(0xF7F7F7);
    } else {
        d.iconTheme.color = rgb(0xC0C0C0);
        d.appBarTheme.backgroundColor = darkened(kWhite, 100);
        d.appBarTheme.foregroundColor = ColorExtension::mostContrastingBlackOrWhite(kWhite);
        d.appBarTheme.iconColor = ColorExtension::mostContrastingBlackOrWhite(kWhite);
    }
    return d;
}

} // namespace qv
