#pragma once

#include <pkg_themes/qv_theme_data.h>

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QVBoxLayout;
class QVariantAnimation;

namespace qv {

// The host of the theme data for everything below it, the way QVProvider hosts a value: a
// widget with one child. A scope holds either one theme data, or a light and a dark one with a
// theme mode (the application's root), or a function that derives its theme data from the
// theme above it (an app bar's actions). It sets the theme's palette on itself, so stock widgets
// below follow the theme, and tells the widgets below when its theme data changes.
//
// Controls read the theme with QVThemeScope::of(this) when they paint or build.
class QVThemeScope : public QWidget
{
    Q_OBJECT

public:
    using Derive = std::function<QVThemeData(const QVThemeData &above)>;

    // A scope that holds `theme`.
    explicit QVThemeScope(std::shared_ptr<const QVThemeData> theme, QWidget *parent = nullptr);

    // A scope that shows `light` or `dark` as `mode` says; QVThemeMode::system follows the
    // brightness of the system palette (judged from its window colour).
    QVThemeScope(std::shared_ptr<const QVThemeData> light, std::shared_ptr<const QVThemeData> dark,
        QVThemeMode mode, QWidget *parent = nullptr);

    // A scope whose theme data is `derive` of the theme above it, derived again whenever that
    // changes.
    explicit QVThemeScope(Derive derive, QWidget *parent = nullptr);

    ~QVThemeScope() override;

    // The theme data in force at this scope (a derived scope derives it again first when the
    // theme above it has changed since). While a change is animated: the blend shown now.
    std::shared_ptr<const QVThemeData> theme() const;

    // How long a change of theme is animated on a visible scope, in milliseconds; 0 (the
    // default) changes at once. The widgets below repaint at every step with the blend of the
    // two theme data (QVThemeData::lerp); theme() is the target again once it ends.
    void setAnimationDuration(int milliseconds) { m_duration = milliseconds; }

    int animationDuration() const { return m_duration; }

    bool isAnimating() const;

    void setTheme(std::shared_ptr<const QVThemeData> theme);

    void setThemes(std::shared_ptr<const QVThemeData> light,
        std::shared_ptr<const QVThemeData> dark, QVThemeMode mode);

    void setThemeMode(QVThemeMode mode);

    QVThemeMode themeMode() const { return m_mode; }

    // Changes the palette that the scope sets from its theme data, before it is set (an app
    // bar's actions take the bar's foreground as their text colour). Applied from now on.
    using PaletteAdjust = std::function<void(QPalette &palette, const QVThemeData &theme)>;
    void setPaletteAdjust(PaletteAdjust adjust);

    // The wrapped child (an empty box of zero size until one is set).
    QWidget *child() const { return m_child; }

    // Puts `child` in place of the current child, which is deleted; takes ownership.
    void setChild(QWidget *child);

    // The theme data for `context`: that of the nearest scope at or above it (following the
    // parent widgets, and a logical parent where a widget has none). Without a scope
    // in the chain, the fallback: the theme model of the nearest QVProvider<QVThemeModel> (or,
    // without one, the application's own brand theme, QuarnVelmstad), light or dark by the
    // brightness of `context`'s palette window colour. Never null.
    static std::shared_ptr<const QVThemeData> of(const QWidget *context);

    // The nearest scope at or above `context`, or nullptr.
    static QVThemeScope *nearest(const QWidget *context);

    // The brightness that a palette stands for: dark when its window colour is dark.
    static QVBrightness brightnessOf(const QPalette &palette);

    // The event type that every widget below a scope receives (through QCoreApplication::
    // sendEvent) after the scope's theme data has changed; the widgets are also repainted.
    static QEvent::Type themeChangeEventType();

Q_SIGNALS:
    // The theme data in force has changed.
    void themeChanged();

protected:
    bool event(QEvent *event) override;

private:
    explicit QVThemeScope(QWidget *parent);
    std::shared_ptr<const QVThemeData> resolve() const;
    void refresh();
    void display(std::shared_ptr<const QVThemeData> theme);

    QVBoxLayout *m_layout = nullptr;
    QWidget *m_child = nullptr;
    std::shared_ptr<const QVThemeData> m_single;
    std::shared_ptr<const QVThemeData> m_light;
    std::shared_ptr<const QVThemeData> m_dark;
    QVThemeMode m_mode = QVThemeMode::light;
    Derive m_derive;
    PaletteAdjust m_paletteAdjust;
    mutable std::shared_ptr<const QVThemeData> m_resolved;
    mutable std::shared_ptr<const QVThemeData> m_derivedFrom;
    std::shared_ptr<const QVThemeData> m_target; // the theme the scope is at or on its way to
    std::shared_ptr<const QVThemeData> m_shown; // what its palette and widgets show now
    std::shared_ptr<const QVThemeData> m_from; // where an animation started
    QVariantAnimation *m_animation = nullptr;
    int m_duration = 0;
    bool m_refreshing = false;
};

} // namespace qv
