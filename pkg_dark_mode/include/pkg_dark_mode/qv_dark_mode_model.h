#pragma once

#include <pkg_core/qv_completion.h>
#include <pkg_state_management/qv_change_notifier.h>
#include <pkg_themes/qv_theme_data.h>

#include <QString>

#include <memory>

namespace qv {

// Whether the window shows the light or the dark theme data, remembered in the preferences
// under "theme.mode" ("light" or "dark"). A root provider; it starts light.
class QVDarkModeModel : public QVChangeNotifier
{
public:
    // The preference key.
    static QString preferenceKey() { return QStringLiteral("theme.mode"); }

    QVDarkModeModel() = default;

    QVThemeMode themeMode() const { return m_themeMode; }

    // Dark when the mode is light, light otherwise; stores the new mode's name under
    // "theme.mode" and notifies. A store that fails is logged (logger "QVDarkModeModel") and
    // the listeners are notified all the same, so that the window shows the mode it is in.
    void toggleMode();

    // Brings the model to the stored mode: nothing stored, or a text that names no mode, leaves
    // it as it is; a stored mode that differs from the current one toggles once (which stores it
    // again). A store that cannot be read counts as nothing stored. Reached once done.
    QVCompletion load();

private:
    QVThemeMode m_themeMode = QVThemeMode::light;
};

class QVThemeScope;

// Makes `scope` show the model's mode now and after every change, in place: the widgets below
// it stay as they are and repaint in the other theme. Ends when the scope or the model goes.
void followDarkMode(QVThemeScope *scope, const std::shared_ptr<QVDarkModeModel> &model);

} // namespace qv
