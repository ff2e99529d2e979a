#include "brand_values_p.h"

#include <pkg_themes/qv_theme_data_extension.h>
#include <pkg_themes/themes/theme_default.h>

namespace qv {

using namespace brand;

ThemeDefault::ThemeDefault()
    : m_seed(rgb(0x2196F3))
{
    QVThemeData light = QVThemeData::standard(QVBrightness::light);
    light.colorScheme = QVColorScheme::fromSeed(m_seed, QVBrightness::light);
    m_light = std::make_shared<const QVThemeData>(light);
    // The dark theme data keeps the light seed scheme, as it always has: its scheme is light.
    QVThemeData dark = QVThemeData::standard(QVBrightness::dark);
    dark.colorScheme = QVColorScheme::fromSeed(m_seed, QVBrightness::light);
    m_dark = std::make_shared<const QVThemeData>(dark);
}

const ThemeDefault &ThemeDefault::instance()
{
    static const ThemeDefault theme;
    return theme;
}

} // namespace qv
