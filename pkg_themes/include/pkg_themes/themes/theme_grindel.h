#pragma once

#include <pkg_themes/base_theme.h>

namespace qv {

// A brand theme; its one instance is made on first use and kept for the life of the process.
class ThemeGrindel final : public BaseTheme
{
public:
    static const ThemeGrindel &instance();

    // The base's theme data with black or #C0C0C0 icons and its own app-bar background.
    QVThemeData from(const QVThemeData &base) const override;

private:
    ThemeGrindel();
};

} // namespace qv
