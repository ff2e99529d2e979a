#pragma once

#include <pkg_themes/base_theme.h>

namespace qv {

// Not a brand theme: the standard theme data with a colour scheme generated from #2196F3.
class ThemeDefault final : public ITheme
{
public:
    static const ThemeDefault &instance();

    std::shared_ptr<const QVThemeData> light() const override { return m_light; }

    std::shared_ptr<const QVThemeData> dark() const override { return m_dark; }

    const QColor &seed() const { return m_seed; }

private:
    ThemeDefault();

    QColor m_seed;
    std::shared_ptr<const QVThemeData> m_dark;
    std::shared_ptr<const QVThemeData> m_light;
};

} // namespace qv
