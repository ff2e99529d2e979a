#pragma once

#include <pkg_themes/qv_theme_data.h>

#include <QPalette>
#include <QString>

namespace qv {

// The theme mapped onto Qt's stock widgets: the palette that a theme scope sets, so that labels,
// line edits, lists and scroll bars below it take the theme's colours.
QPalette themePalette(const QVThemeData &theme);

// The few rules that the palette cannot express (tool tips, which are windows of their own
// and so outside every scope), for the application's style sheet.
QString themeStyleSheet(const QVThemeData &theme);

} // namespace qv
