/*
 * Defines a theme with its own app-bar colours and extensions for each brightness; the constructor
 * passes them to BaseTheme before build() runs, and instance() shares the single object.
 */
#include "brand_values_p.h"

#include <pkg_themes/qv_theme_data_extension.h>
#include <pkg_themes/themes/theme_quarn_media_manager.h>

namespace qv {

using namespace brand;

// The app-bar colour given here is kept in dark too: the bar stays #005CB2 there, while its white
// foreground turns to black. Without the option the dark bar would be the primary's grey, #4A4A4A.
// Even in the light list the second scaffold colour is darkened, by 80.
ThemeQuarnMediaManager::ThemeQuarnMediaManager()
    : BaseTheme(rgb(0xED2E1C), rgb(0x005CB2), rgb(0x00ADF0), rgb(0xCCF1FF),
        BaseThemeOptions { .appBar = rgb(0x005CB2),
            .onAppBar = kWhite,
            .extensions = { brandButtons(),
                colors<QVCustomerStorageUsedIndicatorThemeExtension>(
                    rgb(0xBEDCF9), rgb(0x005CB2), rgb(0x005CB2)),
                campaign({ rgb(0xF0EFF0), kWhite, rgb(0x005CB2), kWhite, rgb(0x00ADF0), kWhite,
                    rgb(0x005CB2), kWhite, rgb(0xBEDCF9) }),
                std::make_shared<QVDesktopThemeExtension>(50, rgb(0xCCF1FF), kBlack87),
                formField(rgb(0xCCF1FF)) },
            .extensionsLight = { colors<QVApplicationScaffoldThemeExtension>(
                                     rgb(0xF0EFF0), darkened(rgb(0xBEDCF9), 80)),
                colors<QVDrawerMenuThemeExtension>(kWhite, rgb(0xCCF1FF)),
                colors<QVDrawerMenuItemThemeExtension>(
                    kWhite, rgb(0x005CB2), kWhite, rgb(0x00ADF0)) },
            .extensionsDark = { colors<QVApplicationScaffoldThemeExtension>(
                                    darkened(rgb(0xCCF1FF), 200), darkened(rgb(0xBEDCF9), 100)),
                colors<QVDrawerMenuThemeExtension>(darkened(kWhite, 200), darkened(kWhite, 100)),
                colors<QVDrawerMenuItemThemeExtension>(
                    darkened(kWhite, 200), kWhite, kWhite, rgb(0x00ADF0)) },
            .withDefaultButtonShapes = true })
{
    build();
}

const ThemeQuarnMediaManager &ThemeQuarnMediaManager::instance()
{
    static const ThemeQuarnMediaManager theme;
    return theme;
}

} // namespace qv
