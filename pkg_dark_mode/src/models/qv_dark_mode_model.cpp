/*
 * Switches between light and dark, keeps the choice in the preferences and passes it on to a theme
 * scope. toggleMode() is the one place that changes the mode, and load() goes through it too, so a
 * loaded difference reaches the listeners like any other toggle. followDarkMode() copies the mode
 * once and then listens for changes.
 */
#include <pkg_core/qv_exceptions.h>
#include <pkg_core/qv_logger.h>
#include <pkg_core_ui/qv_preferences.h>
#include <pkg_dark_mode/qv_dark_mode_model.h>
#include <pkg_themes/qv_theme_scope.h>

#include <QPointer>

namespace qv {

namespace {

const QVLogger &logger()
{
    return QVLogger::get(QStringLiteral("QVDarkModeModel"));
}

} // namespace

void QVDarkModeModel::toggleMode()
{
    // The only assignment after the light start, so the mode is never anything but light or dark.
    m_themeMode = m_themeMode == QVThemeMode::light ? QVThemeMode::dark : QVThemeMode::light;
    try {
        QVPreferences::set(preferenceKey(), themeModeName(m_themeMode));
    } catch (...) {
        // The mode has changed all the same: the window must show it, so the listeners still
        // hear of it; only remembering it failed.
        logger().severe(QStringLiteral("toggleMode(could not store \"%1\" under \"%2\")")
                            .arg(themeModeName(m_themeMode), preferenceKey()),
            exceptionText(std::current_exception()));
    }
    notifyListeners();
}

QVCompletion QVDarkModeModel::load()
{
    std::optional<QString> stored;
    try {
        stored = QVPreferences::getString(preferenceKey());
    } catch (...) {
        // A store that cannot be read must not keep the window from opening.
        logger().severe(QStringLiteral("load(could not read \"%1\")").arg(preferenceKey()),
            exceptionText(std::current_exception()));
        // Reported as done, not failed, so a caller waiting on it carries on in the current mode.
        return QVCompletion::done();
    }
    if (!stored) {
        return QVCompletion::done();
    }
    const std::optional<QVThemeMode> mode = themeModeFromName(*stored);
    if (!mode) {
        logger().warning(QStringLiteral("load(ignored unknown mode \"%1\")").arg(*stored));
        return QVCompletion::done();
    }
    // Compared first because toggling is relative: a stored "dark" on a model that is already dark
    // would otherwise turn it light.
    if (*mode != m_themeMode) {
        toggleMode();
    }
    return QVCompletion::done();
}

void followDarkMode(QVThemeScope *scope, const std::shared_ptr<QVDarkModeModel> &model)
{
    scope->setThemeMode(model->themeMode());
    QPointer<QVThemeScope> guarded = scope;
    // The model owns the listener, so a shared_ptr captured in it would keep the model alive for
    // good.
    std::weak_ptr<QVDarkModeModel> weak = model;
    const auto id = model->addListener([guarded, weak] {
        auto m = weak.lock();
        if (guarded && m) {
            guarded->setThemeMode(m->themeMode());
        }
    });
    // Without this, a deleted scope would leave its listener behind in a model that outlives it.
    QObject::connect(scope, &QObject::destroyed, [weak, id] {
        if (auto m = weak.lock()) {
            m->removeListener(id);
        }
    });
}

} // namespace qv
