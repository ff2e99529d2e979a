#pragma once

#include <pkg_themes/base_theme.h>

namespace qv {

// A brand theme; its one instance is made on first use and kept for the life of the process.
class ThemeQuarnMediaManager final : public BaseTheme
{
public:
    static const ThemeQuarnMediaManager &instance();

private:
    ThemeQuarnMediaManager();
};

} // namespace qv
