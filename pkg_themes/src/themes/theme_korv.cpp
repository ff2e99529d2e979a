/*
 * Defines one brand's theme: the constructor hands its colours and extensions to BaseTheme and
 * then calls build(), and instance() gives callers the one shared object.
 */
#include "brand_values_p.h"

#include <pkg_themes/qv_theme_data_extension.h>
#include <pkg_themes/themes/theme_korv.h>

namespace qv {

using namespace brand;

// The four leading colours are accent, primary, secondary and tertiary, in that order. Entries in
// extensions serve both brightnesses; the light and dark lists add the rest. In the dark list
// darkened() turns white into #B1B1B1 at 200 and #D8D8D8 at 100, so a larger number is darker.
ThemeKORV::ThemeKORV()
    : BaseTheme(rgb(0xED2E1C), rgb(0xE4007A), rgb(0xF7F7F7), rgb(0xFADCEC),
        BaseThemeOptions { .appBar = kWhite,
            .onAppBar = rgb(0xE4007A),
            .extensions = { brandButtons(),
                colors<QVCustomerStorageUsedIndicatorThemeExtension>(
                    rgb(0xFADCEC), rgb(0xE4007A), kBlack),
                campaign({ rgb(0xF7F7F7), kWhite, rgb(0xE4007A), kWhite, rgb(0x707070), kWhite,
                    kBlack, kWhite, rgb(0xC0C0C0) }),
                std::make_shared<QVDesktopThemeExtension>(50, rgb(0xF7F7F7), kBlack87),
                formField(rgb(0xF6F5F5)) },
            .extensionsLight = { colors<QVApplicationScaffoldThemeExtension>(
                                     rgb(0xF7F7F7), rgb(0xF0F0F0)),
                colors<QVDrawerMenuThemeExtension>(kWhite, kWhite),
                colors<QVDrawerMenuItemThemeExtension>(kWhite, kBlack, kWhite, rgb(0xE4007A)) },
            .extensionsDark = { colors<QVApplicationScaffoldThemeExtension>(
                                    darkened(rgb(0xF7F7F7), 200), darkened(rgb(0xF0F0F0), 100)),
                colors<QVDrawerMenuThemeExtension>(darkened(kWhite, 200), darkened(kWhite, 100)),
                colors<QVDrawerMenuItemThemeExtension>(
                    darkened(kWhite, 200), kBlack, kWhite, rgb(0xE4007A)) },
            .withDefaultButtonShapes = true })
{
    build();
}

const ThemeKORV &ThemeKORV::instance()
{
    static const ThemeKORV theme;
    return theme;
}

} // namespace qv
