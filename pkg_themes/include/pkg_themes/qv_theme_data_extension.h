#pragma once

#include <pkg_themes/qv_theme_data.h>

namespace qv::QVThemeDataExtension {

// Whether the theme data's colour scheme is light.
inline bool isLight(const QVThemeData &theme)
{
    return theme.colorScheme.brightness == QVBrightness::light;
}

} // namespace qv::QVThemeDataExtension
