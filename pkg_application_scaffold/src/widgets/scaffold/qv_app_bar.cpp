/*
 * Lays the title, a stretch and the actions out in one row and paints the bar's background from
 * the theme in scope. The constructor wraps each action in a scope that derives its theme from the
 * one above, so the actions get their colours through those scopes. event() sets palette, font and
 * height on the bar itself, from which the title inherits. The height goes through sizeHint(),
 * which reads the theme on each call.
 */
#include "qv_scaffold_accessibility_p.h"

#include <pkg_application_scaffold/qv_app_bar.h>
#include <pkg_themes/extensions/qv_button_theme_extension.h>
#include <pkg_themes/qv_theme_scope.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

namespace qv {

namespace {

constexpr int kTitleSpacing = 16;

// The theme of one action: the app bar's foreground as icon colour and, as the only extension,
// a button extension whose flags are set and whose sizes are left to the readers.
QVThemeData actionTheme(const QVThemeData &above)
{
    // The copy keeps the colour scheme and the other values. Assigning `extensions` replaces the
    // whole set, so a brand's own button sizes do not reach the actions.
    QVThemeData theme = above;
    theme.iconTheme.color = above.appBarForegroundColor();
    theme.extensions =
        QVThemeExtensions { std::make_shared<QVButtonThemeExtension>(QVButtonThemeExtensionValues {
            .extraFlag = true, .showIcon = true, .iconButtonShowIcon = true }) };
    return theme;
}

// Text in the bar takes the bar's foreground colour.
void tintText(QPalette &palette, const QColor &foreground)
{
    // The Disabled group is left out, so disabled text keeps its own colour.
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive }) {
        for (QPalette::ColorRole role :
            { QPalette::WindowText, QPalette::Text, QPalette::ButtonText }) {
            palette.setColor(group, role, foreground);
        }
    }
}

} // namespace

QVAppBar::QVAppBar(QWidget *title, std::vector<QWidget *> actions, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_actions(std::move(actions))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_StyledBackground, false);
    auto *layout = new QHBoxLayout(this);
    // Only the title side has a margin; the last action runs up to the bar's end.
    layout->setContentsMargins(kTitleSpacing, 0, 0, 0);
    layout->setSpacing(0);
    if (m_title) {
        layout->addWidget(m_title, 0, Qt::AlignVCenter | Qt::AlignLeft);
    }
    layout->addStretch(1);
    for (QWidget *action : m_actions) {
        auto *scope = new QVThemeScope(QVThemeScope::Derive(actionTheme), this);
        // The colour is read from the theme passed in and not captured here, so it stays right
        // after a theme change.
        scope->setPaletteAdjust([](QPalette &palette, const QVThemeData &theme) {
            tintText(palette, theme.appBarForegroundColor());
        });
        scope->setChild(action);
        // Actions stretch over the bar's height (a divider runs along it); the others sit in
        // the middle.
        if (action && !(action->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag)) {
            // Expanding, the divider's policy, contains ExpandFlag; Preferred, a plain label's,
            // does not. Without the alignment such a label would be stretched to the bar's height.
            scope->layout()->setAlignment(action, Qt::AlignVCenter);
        }
        // Scopes are added in the order of `m_actions`, one per action, so one index serves both
        // lists.
        m_actionScopes.push_back(scope);
        layout->addWidget(scope);
    }
    installScaffoldAccessibility();
}

QVThemeScope *QVAppBar::actionScope(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_actionScopes.size())) {
        return nullptr;
    }
    return m_actionScopes[static_cast<std::size_t>(index)];
}

QSize QVAppBar::sizeHint() const
{
    // A theme height of 63.5 becomes 64; without one the result is 56.
    const int height =
        qRound(QVThemeScope::of(this)->appBarTheme.toolbarHeight.value_or(double(kHeight)));
    return { QWidget::sizeHint().width(), height };
}

QSize QVAppBar::minimumSizeHint() const
{
    // The width of 0 lets a parent become narrower than the title and actions together.
    return { 0, sizeHint().height() };
}

void QVAppBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QVThemeScope::of(this)->appBarBackgroundColor());
}

bool QVAppBar::event(QEvent *event)
{
    // Polish comes before the first show, and a new parent can mean another theme scope above;
    // both need the same update as a theme change.
    if (event->type() == QEvent::Polish || event->type() == QEvent::ParentChange
        || event->type() == QVThemeScope::themeChangeEventType()) {
        // The title row's stock widgets follow the bar's foreground and title style.
        const auto theme = QVThemeScope::of(this);
        const QColor foreground = theme->appBarForegroundColor();
        QPalette p = palette();
        for (QPalette::ColorRole role :
            { QPalette::WindowText, QPalette::Text, QPalette::ButtonText }) {
            p.setColor(QPalette::Active, role, foreground);
            p.setColor(QPalette::Inactive, role, foreground);
        }
        p.setColor(QPalette::Window, theme->appBarBackgroundColor());
        // The PaletteChange and FontChange events that these setters cause do not match the types
        // tested above, so they do not enter this branch again.
        setPalette(p);
        setFont(
            theme->appBarTheme.titleTextStyle.value_or(theme->textTheme.titleLarge).font(font()));
        setFixedHeight(sizeHint().height());
    }
    return QWidget::event(event);
}

} // namespace qv
