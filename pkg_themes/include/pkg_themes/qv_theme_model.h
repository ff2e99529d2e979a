#pragma once

#include <pkg_state_management/qv_change_notifier.h>
#include <pkg_themes/qv_theme.h>
#include <pkg_themes/qv_theme_data.h>

#include <map>
#include <memory>

namespace qv {

// The light and dark theme data of one brand theme.
struct QVThemePair
{
    std::shared_ptr<const QVThemeData> dark;
    std::shared_ptr<const QVThemeData> light;
};

// Hands out the theme data of the theme in use, QVTheme::QuarnVelmstad, which nothing changes.
// Building the model builds every brand theme; it never notifies, as nothing in it changes.
class QVThemeModel : public QVChangeNotifier
{
public:
    QVThemeModel();

    // Every brand theme's two theme data, keyed (and ordered) by QVTheme.
    const std::map<QVTheme, QVThemePair> &themes() const { return m_themes; }

    QVTheme currentTheme() const { return m_currentTheme; }

    // The light and the dark theme data of currentTheme().
    std::shared_ptr<const QVThemeData> light() const;
    std::shared_ptr<const QVThemeData> dark() const;

    // light() or dark() by brightness.
    std::shared_ptr<const QVThemeData> forBrightness(QVBrightness brightness) const;

private:
    std::map<QVTheme, QVThemePair> m_themes;
    QVTheme m_currentTheme = QVTheme::QuarnVelmstad;
};

} // namespace qv
