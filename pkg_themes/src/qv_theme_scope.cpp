/*
 * Gives a subtree of widgets its theme and tells them when it changes. Constructors and setters
 * store a source (a derivation, a single theme or a light and dark pair) and call refresh(), which
 * resolves it and either displays the result at once or animates towards it. display() sets the
 * palette, refreshes the nested scopes and then sends the change event to the widgets governed by
 * this scope. Widgets read the theme through of(), which climbs logical parents to the nearest
 * scope. m_target is the theme being headed for, m_shown the one on screen; they differ during an
 * animation.
 */
#include <pkg_state_management/qv_logical_parent.h>
#include <pkg_state_management/qv_provider.h>
#include <pkg_themes/qv_keyboard_access.h>
#include <pkg_themes/qv_theme_model.h>
#include <pkg_themes/qv_theme_palette.h>
#include <pkg_themes/qv_theme_scope.h>
#include <pkg_themes/themes/qv_brand_themes.h>

#include <QApplication>
#include <QPointer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace qv {

QVThemeScope::QVThemeScope(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    setChild(nullptr);
    qvInstallKeyboardFocus();
}

QVThemeScope::QVThemeScope(std::shared_ptr<const QVThemeData> theme, QWidget *parent)
    : QVThemeScope(parent)
{
    m_single = std::move(theme);
    refresh();
}

QVThemeScope::QVThemeScope(std::shared_ptr<const QVThemeData> light,
    std::shared_ptr<const QVThemeData> dark, QVThemeMode mode, QWidget *parent)
    : QVThemeScope(parent)
{
    m_light = std::move(light);
    m_dark = std::move(dark);
    m_mode = mode;
    refresh();
}

QVThemeScope::QVThemeScope(Derive derive, QWidget *parent)
    : QVThemeScope(parent)
{
    m_derive = std::move(derive);
    refresh();
}

QVThemeScope::~QVThemeScope() = default;

// The scope owns its child: the old one is deleted, and addWidget() reparents the new one to this
// widget.
void QVThemeScope::setChild(QWidget *child)
{
    if (m_child) {
        m_layout->removeWidget(m_child);
        delete m_child;
    }
    // Null is replaced by an empty 0 by 0 widget, so the layout still holds a child.
    if (!child) {
        child = new QWidget;
        child->setFixedSize(0, 0);
    }
    m_child = child;
    m_layout->addWidget(child);
}

std::shared_ptr<const QVThemeData> QVThemeScope::theme() const
{
    // While animating, callers get the blended frame on screen rather than the final theme, so
    // what they draw matches the palette.
    return isAnimating() && m_shown ? m_shown : resolve();
}

bool QVThemeScope::isAnimating() const
{
    return m_animation && m_animation->state() == QAbstractAnimation::Running;
}

// Sources rank in this order: derivation, single theme, light and dark pair. A setter must
// therefore clear those ranked above its own, or its new value would never be reached.
std::shared_ptr<const QVThemeData> QVThemeScope::resolve() const
{
    if (m_derive) {
        // The search starts at the parent. Starting at this scope would find itself and recurse
        // through theme() back into resolve().
        auto above = of(lookUpParent(this));
        // The derived theme is cached until the theme above is a different object. This keeps the
        // pointer stable, which refresh() relies on to see that nothing has changed.
        if (!m_resolved || above != m_derivedFrom) {
            m_derivedFrom = above;
            m_resolved = std::make_shared<const QVThemeData>(m_derive(*above));
        }
        return m_resolved;
    }
    if (m_single) {
        return m_single;
    }
    QVThemeMode mode = m_mode;
    if (mode == QVThemeMode::system) {
        // The application's palette is asked, not this widget's, because display() fills the
        // latter with the theme's own colours.
        mode = brightnessOf(QGuiApplication::palette()) == QVBrightness::dark ? QVThemeMode::dark
                                                                              : QVThemeMode::light;
    }
    return mode == QVThemeMode::dark ? m_dark : m_light;
}

void QVThemeScope::setTheme(std::shared_ptr<const QVThemeData> theme)
{
    m_single = std::move(theme);
    m_derive = nullptr;
    refresh();
}

void QVThemeScope::setThemes(std::shared_ptr<const QVThemeData> light,
    std::shared_ptr<const QVThemeData> dark, QVThemeMode mode)
{
    m_single = nullptr;
    m_derive = nullptr;
    m_light = std::move(light);
    m_dark = std::move(dark);
    m_mode = mode;
    refresh();
}

void QVThemeScope::setPaletteAdjust(PaletteAdjust adjust)
{
    m_paletteAdjust = std::move(adjust);
    // The target theme has not changed, so refresh() would return early; showing the current theme
    // again is what runs the new adjustment.
    if (m_shown) {
        display(m_shown);
    } else {
        refresh();
    }
}

void QVThemeScope::setThemeMode(QVThemeMode mode)
{
    m_mode = mode;
    refresh();
}

void QVThemeScope::refresh()
{
    auto target = resolve();
    // Themes are compared by pointer. Going from system mode on a light palette to light mode
    // resolves to the same object and does nothing, while an equal copy counts as a change.
    if (!target || target == m_target) {
        return;
    }
    m_target = target;
    // With no duration, nothing shown yet or the scope hidden, the switch is immediate. A running
    // animation is stopped first so that later frames cannot blend over it.
    if (m_duration <= 0 || !m_shown || !isVisible()) {
        if (m_animation) {
            m_animation->stop();
        }
        display(target);
        return;
    }
    // Animate from what is shown now, which may be the middle of another change.
    m_from = m_shown;
    if (!m_animation) {
        m_animation = new QVariantAnimation(this);
        m_animation->setStartValue(0.0);
        m_animation->setEndValue(1.0);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            const double t = value.toDouble();
            // The step at t = 1.0 is left to the finished handler, which displays the target
            // object itself instead of a blended copy.
            if (m_from && m_target && t < 1.0) {
                display(
                    std::make_shared<const QVThemeData>(QVThemeData::lerp(*m_from, *m_target, t)));
            }
        });
        connect(m_animation, &QVariantAnimation::finished, this, [this] {
            m_from = nullptr;
            display(m_target);
        });
    }
    m_animation->stop();
    m_animation->setDuration(m_duration);
    m_animation->start();
}

void QVThemeScope::display(std::shared_ptr<const QVThemeData> theme)
{
    // setPalette() below can lead back here through PaletteChange and refresh(); the flag prevents
    // a second pass inside the first.
    if (m_refreshing || !theme) {
        return;
    }
    m_refreshing = true;
    // Stored before anyone is told, since nested scopes and widgets call theme() during the pass
    // and must see this frame.
    m_shown = theme;
    QPalette palette = themePalette(*theme);
    if (m_paletteAdjust) {
        m_paletteAdjust(palette, *theme);
    }
    setPalette(palette);
    // Tell everything this scope governs; nested scopes pass it on to their own part. A widget
    // may rebuild on the news and delete others of the list (a button replaces its icon and
    // label): each is held by a guard and skipped once gone.
    QList<QPointer<QWidget>> below;
    for (QWidget *widget : findChildren<QWidget *>()) {
        below.append(widget);
    }
    for (const QPointer<QWidget> &widget : std::as_const(below)) {
        // nearest(scope) would return the nested scope itself, so the lookup begins at its parent.
        // Only scopes directly below this one match; deeper ones are reached through their own
        // scope.
        if (auto *scope = qobject_cast<QVThemeScope *>(widget.data());
            scope && nearest(lookUpParent(scope)) == this) {
            scope->refresh();
        }
    }
    QEvent change(themeChangeEventType());
    for (const QPointer<QWidget> &widget : std::as_const(below)) {
        if (widget && nearest(widget) == this) {
            QCoreApplication::sendEvent(widget, &change);
            // The handler may have deleted the widget it was sent to, hence the second check.
            if (widget) {
                widget->update();
            }
        }
    }
    update();
    // Cleared before the signal, so that a slot that sets another theme is not turned away by the
    // guard.
    m_refreshing = false;
    Q_EMIT themeChanged();
}

bool QVThemeScope::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Show:
    case QEvent::PaletteChange:
        // A derived scope follows the theme above it also when it has been moved elsewhere or
        // the theme above changed while it was hidden.
        if (m_derive) {
            refresh();
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

QVThemeScope *QVThemeScope::nearest(const QWidget *context)
{
    // Logical parents too: a tree embedded in a graphics scene (the feedback overlay's
    // application) keeps the theme of the window it stands in.
    for (const QWidget *w = context; w; w = lookUpParent(w)) {
        if (auto *scope = qobject_cast<const QVThemeScope *>(w)) {
            return const_cast<QVThemeScope *>(scope);
        }
    }
    return nullptr;
}

// Tries the nearest scope, then a QVThemeModel provided to the context, then ThemeQuarnVelmstad,
// so a widget outside every scope also gets a theme. A scope without a theme yet, as after the
// plain constructor, is passed over. Both fallbacks choose dark or light by the palette.
std::shared_ptr<const QVThemeData> QVThemeScope::of(const QWidget *context)
{
    if (QVThemeScope *scope = nearest(context)) {
        if (auto theme = scope->theme()) {
            return theme;
        }
    }
    const QVBrightness brightness =
        brightnessOf(context ? context->palette() : QGuiApplication::palette());
    if (context) {
        if (auto model = QVProvider<QVThemeModel>::maybeOf(context)) {
            return model->forBrightness(brightness);
        }
    }
    const ITheme &theme = ThemeQuarnVelmstad::instance();
    return brightness == QVBrightness::dark ? theme.dark() : theme.light();
}

QVBrightness QVThemeScope::brightnessOf(const QPalette &palette)
{
    // Lightness runs from 0 to 1: a grey of #7F7F7F is about 0.498 and counts as dark, #808080 is
    // about 0.502 and counts as light.
    return palette.color(QPalette::Window).lightnessF() < 0.5 ? QVBrightness::dark
                                                              : QVBrightness::light;
}

QEvent::Type QVThemeScope::themeChangeEventType()
{
    // registerEventType() hands out a new number on each call; the static keeps one, so sender and
    // receivers compare the same type.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

} // namespace qv
