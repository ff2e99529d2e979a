#pragma once

#include <pkg_themes/base_theme.h>

namespace qv {

// The theme the application shows.
class ThemeQuarnVelmstad final : public BaseTheme
{
public:
    static const ThemeQuarnVelmstad &instance();

private:
    ThemeQuarnVelmstad();
};

} // namespace qv
