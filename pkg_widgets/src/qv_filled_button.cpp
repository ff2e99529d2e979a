/*
 * Draws two clickable controls: a filled button whose icon and label are child widgets above a
 * painted background, and an icon button that paints its icon itself. Both take their enabled
 * state, focus policy and cursor from whether a callback exists and whether QVDisabled blocks the
 * parent, and work them out again when either that state or the parent changes. The filled button
 * compares what it would show with what it last built, replaces its children only on a difference,
 * and places them by hand after a rebuild and on a resize. Colours and sizes come from the theme
 * scope, so a theme change leads to a rebuild or a repaint.
 */
#include <pkg_colors/qv_color_extension.h>
#include <pkg_core/qv_string_extension.h>
#include <pkg_icons/qv_icon.h>
#include <pkg_themes/extensions/qv_button_theme_extension.h>
#include <pkg_themes/qv_theme_scope.h>
#include <pkg_widgets/qv_disabled.h>
#include <pkg_widgets/qv_filled_button.h>
#include <pkg_widgets/qv_label.h>
#include <pkg_widgets/qv_tooltip.h>

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace qv {

namespace {

constexpr double kHorizontalPadding = 20;
constexpr double kDefaultSpacing = 15;
// The toolkit's smallest filled button.
constexpr QSize kMinimumButton(64, 40);

// Packs the live widget state into the bit set that the theme's overlay colour is resolved
// against. The flags are independent, so a button held down under the mouse reports pressed and
// hovered together.
QVWidgetStates statesOf(const QAbstractButton *button)
{
    QVWidgetStates states = 0;
    if (!button->isEnabled()) {
        states |= static_cast<int>(QVWidgetState::disabled);
    }
    if (button->isDown()) {
        states |= static_cast<int>(QVWidgetState::pressed);
    }
    if (button->underMouse()) {
        states |= static_cast<int>(QVWidgetState::hovered);
    }
    if (button->hasFocus()) {
        states |= static_cast<int>(QVWidgetState::focused);
    }
    return states;
}

// Leaves the button itself as the target for mouse and keyboard. Focus policy belongs to a widget
// alone and is not inherited, so the nested children are visited too; a child added after this
// call is not covered.
void makeMouseTransparent(QWidget *widget)
{
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    widget->setFocusPolicy(Qt::NoFocus);
    for (QWidget *child : widget->findChildren<QWidget *>()) {
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
        child->setFocusPolicy(Qt::NoFocus);
    }
}

} // namespace

// The options are moved into m_options, so the body must read the member and not the parameter.
QVFilledButton::QVFilledButton(Options options, QWidget *parent)
    : QAbstractButton(parent)
    , m_options(std::move(options))
{
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Whether there is an action is asked again at the moment of the click, which also keeps an
    // empty onPressed from being called.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (hasAction()) {
            m_options.onPressed();
        }
    });
    if (showsTooltip()) {
        QVTooltip::attach(this, m_options.tooltip);
    }
    build();
    updateAction();
}

QString QVFilledButton::labelText() const
{
    return m_options.label ? m_options.label() : QString();
}

// A tooltip that merely repeats the label is left out. Without a label the comparison is against
// an empty text.
bool QVFilledButton::showsTooltip() const
{
    return m_options.tooltip && StringExtension::notEquals(m_options.tooltip(), labelText());
}

bool QVFilledButton::hasAction() const
{
    return m_options.onPressed && !m_options.disabled && !QVDisabled::disables(parentWidget());
}

QColor QVFilledButton::backgroundColor() const
{
    return m_options.color.value_or(QVThemeScope::of(this)->primaryColor);
}

// build() hands this colour to the icon and the label, and paintEvent() tints its fallback overlay
// with it, so they follow the background.
QColor QVFilledButton::foregroundColor() const
{
    return ColorExtension::mostContrastingBlackOrWhite(backgroundColor());
}

// Only an explicit false in the theme extension hides the icon, and even then it stays when the
// label is empty, because the button would otherwise show nothing.
bool QVFilledButton::showIcon(const QVThemeData &theme) const
{
    const auto extension = theme.extension<QVButtonThemeExtension>();
    return !extension || !extension->showIcon || *extension->showIcon || labelText().isEmpty();
}

void QVFilledButton::build()
{
    const auto theme = QVThemeScope::of(this);
    const QColor foreground = foregroundColor();
    QVTextStyle style = theme->textTheme.labelLarge;
    style.color = foreground;
    // The same theme, label and colour build the same row (the icon takes the label's colour).
    Built built { theme, style, labelText(), m_options.icon && showIcon(*theme), spacing() };
    // Theme, parent and polish events lead here even when nothing visible has changed; returning
    // early spares the children from being destroyed and made again. Whatever else comes to affect
    // the row has to join this comparison, or a change in it is missed.
    if (m_built == built) {
        return;
    }
    m_built = built;

    delete m_icon;
    delete m_label;
    // Cleared because a rebuild may make only one of the two again, and rowSize() and layoutRow()
    // would follow the other pointer to a deleted widget.
    m_icon = nullptr;
    m_label = nullptr;

    std::vector<QWidget *> children;
    if (built.icon) {
        m_icon = new QVIcon(*m_options.icon, foreground, m_options.iconSize);
        children.push_back(m_icon);
    }
    if (m_options.label) {
        m_label = new QVLabel(style, m_options.label, ViewType::form);
        children.push_back(m_label);
    }
    for (QWidget *child : children) {
        child->setParent(this);
        makeMouseTransparent(child);
        // A child given to a parent that is already visible stays hidden until it is shown
        // explicitly.
        child->show();
    }
    layoutRow();

    setText(labelText());
    // Without a label, the accessible name falls back to the tooltip and then to the icon's name,
    // so that an icon-only button can still be announced.
    if (labelText().isEmpty()) {
        const QString tip = m_options.tooltip ? m_options.tooltip() : QString();
        setAccessibleName(
            !tip.isEmpty() ? tip : (m_options.icon ? iconName(*m_options.icon) : QString()));
    }
    // The size policy is fixed, so the parent's layout has to ask for sizeHint() again once the
    // content differs.
    updateGeometry();
    update();
}

double QVFilledButton::spacing() const
{
    const auto extension = QVThemeScope::of(this)->extension<QVButtonThemeExtension>();
    return extension && extension->spacing ? *extension->spacing : kDefaultSpacing;
}

QSize QVFilledButton::rowSize() const
{
    // The children side by side with the gap between neighbours: the row of minimal width.
    int width = 0;
    int height = 0;
    int count = 0;
    for (const QWidget *child :
        { static_cast<QWidget *>(m_icon), static_cast<QWidget *>(m_label) }) {
        if (child) {
            width += child->sizeHint().width();
            height = std::max(height, child->sizeHint().height());
            ++count;
        }
    }
    // The gap counts only between two children: an icon 24 wide and a label 80 wide with the
    // default spacing give 24 + 80 + 15 = 119.
    if (count == 2) {
        width += static_cast<int>(std::lround(spacing()));
    }
    return { width, height };
}

void QVFilledButton::layoutRow()
{
    const QSize row = rowSize();
    // Centred, but from the start when the icon is shown beside a label.
    const bool start = m_icon && m_options.label;
    // A lone label 10 wide in a button 64 wide starts at (64 - 10) / 2 = 27; the padding is the
    // lower bound when the row is too wide to be centred.
    double x = start ? kHorizontalPadding
                     : std::max<double>(kHorizontalPadding, (width() - row.width()) / 2.0);
    for (QWidget *child : { static_cast<QWidget *>(m_icon), static_cast<QWidget *>(m_label) }) {
        if (!child) {
            continue;
        }
        const QSize hint = child->sizeHint();
        child->setGeometry(QRect(static_cast<int>(std::lround(x)), (height() - hint.height()) / 2,
            hint.width(), hint.height()));
        // The position stays fractional and is rounded only when a child is placed. With an icon
        // 24 wide at 20 and a gap of 15, the label starts at 59.
        x += hint.width() + spacing();
    }
}

void QVFilledButton::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    // No layout manager holds the children, so they have to be placed again for the new size.
    layoutRow();
}

QSize QVFilledButton::sizeHint() const
{
    const auto theme = QVThemeScope::of(this);
    const auto extension = theme->extension<QVButtonThemeExtension>();
    QSize content = rowSize();
    const double minWidth = extension && extension->minWidth ? *extension->minWidth : 0;
    const double minHeight = extension && extension->minHeight ? *extension->minHeight : 0;
    // The extension's minimum applies to the content, before the padding, while the button's
    // minimum applies to the whole. Content of 119 x 20 with an extension minimum width of 100
    // stays 119, becomes 159 with padding, and ends as 159 x 40.
    content = content.expandedTo(QSize(std::lround(minWidth), std::lround(minHeight)));
    QSize button(content.width() + 2 * kHorizontalPadding, content.height());
    QSize minimum = kMinimumButton;
    if (theme->filledButtonTheme && theme->filledButtonTheme->minimumSize) {
        // The theme's minimum replaces the default rather than adding to it, so it can also make
        // the button smaller than 64 x 40.
        minimum = theme->filledButtonTheme->minimumSize->toSize();
    }
    return button.expandedTo(minimum);
}

void QVFilledButton::updateAction()
{
    const bool active = hasAction();
    setEnabled(active);
    setFocusPolicy(active ? Qt::StrongFocus : Qt::NoFocus);
    const auto theme = QVThemeScope::of(this);
    // Points into the theme object, so it may be used only while the local theme is held.
    const auto *style = theme->filledButtonTheme ? &*theme->filledButtonTheme : nullptr;
    const Qt::CursorShape enabledCursor =
        style && style->enabledCursor ? *style->enabledCursor : Qt::PointingHandCursor;
    setCursor(active ? enabledCursor : Qt::ArrowCursor);

    // Disabled by its own flag, the button dims itself, unless a wrapper above has dimmed it.
    m_dimming.update(this, m_options.disabled);
}

void QVFilledButton::paintEvent(QPaintEvent *)
{
    const auto theme = QVThemeScope::of(this);
    const auto *style = theme->filledButtonTheme ? &*theme->filledButtonTheme : nullptr;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    // Without a shape from the theme the ends are half circles: a button 40 high gets a radius of
    // 20.
    const double radius = style && style->shape ? style->shape->radius : box.height() / 2.0;
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    painter.fillPath(shape, backgroundColor());

    const QVWidgetStates states = statesOf(this);
    std::optional<QColor> overlay;
    if (style) {
        overlay = style->overlayColor.resolve(states);
    }
    // The theme's overlay comes first; this fallback covers a theme that gives none for these
    // states. Pressed is tested before hovered, since a pressed button is usually under the mouse
    // as well.
    if (!overlay && isEnabled()) {
        QColor base = foregroundColor();
        if (isDown()) {
            base.setAlphaF(0.10);
            overlay = base;
        } else if (underMouse() || hasFocus()) {
            base.setAlphaF(0.08);
            overlay = base;
        }
    }
    if (overlay && isEnabled() && (isDown() || underMouse() || hasFocus())) {
        painter.fillPath(shape, *overlay);
    }
    if (style && style->shape && style->shape->side && style->shape->side->width > 0
        && style->shape->side->color.alpha() > 0) {
        const double w = style->shape->side->width;
        QPainterPath line;
        // A pen is centred on its path, so the path moves inwards by half the width: a border 2
        // wide is inset by 1 and stays inside the widget instead of being clipped.
        line.addRoundedRect(box.adjusted(w / 2, w / 2, -w / 2, -w / 2), radius, radius);
        painter.strokePath(line, QPen(style->shape->side->color, w));
    }
}

bool QVFilledButton::event(QEvent *event)
{
    // Both events can change what QVDisabled answers for the parent, and with it hasAction().
    if (event->type() == QVDisabled::StateChange || event->type() == QEvent::ParentChange) {
        updateAction();
    }
    // Built before it stood in its theme scope, it builds again once placed.
    if (event->type() == QVThemeScope::themeChangeEventType()
        || event->type() == QEvent::ParentChange || event->type() == QEvent::Polish) {
        // The base class handles the event first, so the rebuild works on the settled widget; its
        // result is kept to be returned afterwards.
        const bool result = QAbstractButton::event(event);
        build();
        updateAction();
        return result;
    }
    return QAbstractButton::event(event);
}

QVIconButton::QVIconButton(
    std::function<void()> onTap, QVIcons icon, std::optional<QColor> color, QWidget *parent)
    : QAbstractButton(parent)
    , m_onTap(std::move(onTap))
    , m_icon(icon)
    , m_color(std::move(color))
{
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(iconName(m_icon));
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Calling an empty std::function would throw.
        if (m_onTap) {
            m_onTap();
        }
    });
    updateAction();
}

// The button's own colour wins, then the icon theme's, then the colour scheme's onSurface.
QColor QVIconButton::iconColor() const
{
    if (m_color) {
        return *m_color;
    }
    const auto theme = QVThemeScope::of(this);
    return theme->iconTheme.color.value_or(theme->colorScheme.onSurface);
}

QSize QVIconButton::sizeHint() const
{
    const auto theme = QVThemeScope::of(this);
    const int size = std::lround(theme->iconTheme.size.value_or(24));
    return { size, size };
}

void QVIconButton::updateAction()
{
    const bool active = m_onTap && !QVDisabled::disables(parentWidget());
    setEnabled(active);
    setFocusPolicy(active ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void QVIconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = iconColor();
    const QRectF box = QRectF(rect());
    if (isEnabled() && (underMouse() || isDown() || hasFocus())) {
        QColor ink = color;
        ink.setAlphaF(isDown() ? 0.01 : 0.08);
        // Focus without mouse or press uses the theme's focus colour; otherwise the circle is a
        // faint tint of the icon's own colour. It is drawn first, so the icon lies on top.
        if (hasFocus() && !underMouse() && !isDown()) {
            ink = QVThemeScope::of(this)->focusColor;
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawEllipse(box);
    }
    // The icon fills the largest centred square: in a box of 40 x 24 it is 24 wide and starts at x
    // = 8.
    const double size = std::min(box.width(), box.height());
    QVIcon::paint(&painter,
        QRectF(box.center().x() - size / 2, box.center().y() - size / 2, size, size), m_icon,
        color);
}

bool QVIconButton::event(QEvent *event)
{
    if (event->type() == QVDisabled::StateChange || event->type() == QEvent::ParentChange) {
        updateAction();
    }
    // Nothing is cached from the theme, so asking for the size again and repainting is enough.
    if (event->type() == QVThemeScope::themeChangeEventType()) {
        updateGeometry();
        update();
    }
    return QAbstractButton::event(event);
}

} // namespace qv
