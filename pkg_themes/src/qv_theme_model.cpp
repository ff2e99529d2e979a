#include <pkg_themes/qv_theme_model.h>
#include <pkg_themes/themes/qv_brand_themes.h>

namespace qv {

QVThemeModel::QVThemeModel()
{
    // Asking each theme for its instance builds both its theme data now, in this order.
    for (QVTheme theme : allThemes()) {
        const ITheme &instance = themeInstance(theme);
        m_themes.emplace(theme, QVThemePair { instance.dark(), instance.light() });
    }
}

std::shared_ptr<const QVThemeData> QVThemeModel::light() const
{
    return m_themes.at(m_currentTheme).light;
}

std::shared_ptr<const QVThemeData> QVThemeModel::dark() const
{
    return m_themes.at(m_currentTheme).dark;
}

std::shared_ptr<const QVThemeData> QVThemeModel::forBrightness(QVBrightness brightness) const
{
    return brightness == QVBrightness::dark ? dark() : light();
}

} // namespace qv
