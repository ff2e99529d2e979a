#pragma once

#include <pkg_themes/qv_theme.h>
#include <pkg_themes/themes/theme_default.h>
#include <pkg_themes/themes/theme_grindel.h>
#include <pkg_themes/themes/theme_korv.h>
#include <pkg_themes/themes/theme_pralo.h>
#include <pkg_themes/themes/theme_quarn_media_manager.h>
#include <pkg_themes/themes/theme_quarn_velmstad.h>
#include <pkg_themes/themes/theme_tandrel.h>
#include <pkg_themes/themes/theme_tumbra.h>

namespace qv {

// The instance of a brand theme; each is made on first use and kept for the life of the process.
const ITheme &themeInstance(QVTheme theme);

} // namespace qv
