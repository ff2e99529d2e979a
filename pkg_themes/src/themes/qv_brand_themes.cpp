/*
 * Maps a QVTheme value to the single shared object of its brand, which QVThemeModel uses to
 * collect the dark and light data.
 */
#include <pkg_themes/themes/qv_brand_themes.h>

namespace qv {

const ITheme &themeInstance(QVTheme theme)
{
    switch (theme) {
    case QVTheme::Default:
        return ThemeDefault::instance();
    case QVTheme::Tumbra:
        return ThemeTumbra::instance();
    case QVTheme::KORV:
        return ThemeKORV::instance();
    case QVTheme::Pralo:
        return ThemePralo::instance();
    case QVTheme::QuarnVelmstad:
        return ThemeQuarnVelmstad::instance();
    case QVTheme::QuarnMediaManager:
        return ThemeQuarnMediaManager::instance();
    case QVTheme::Grindel:
        return ThemeGrindel::instance();
    case QVTheme::Tandrel:
        return ThemeTandrel::instance();
    }
    // Reached only by a value outside the cases above, such as an integer cast to QVTheme.
    return ThemeQuarnVelmstad::instance();
}

} // namespace qv
