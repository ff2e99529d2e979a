#pragma once

#include <pkg_themes/base_theme.h>

namespace qv {

// A brand theme; its one instance is made on first use and kept for the life of the process.
class ThemeTumbra final : public BaseTheme
{
public:
    static const ThemeTumbra &instance();

    // The base's theme data with a white app bar (light) or white darkened by 100 (dark).
    QVThemeData from(const QVThemeData &base) const override;

private:
    ThemeTumbra();
};

} // namespace qv
