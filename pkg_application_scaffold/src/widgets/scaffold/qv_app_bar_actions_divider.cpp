/*
 * Draws a 1-pixel vertical line in a translucent widget of fixed width, with the colour looked up
 * from the theme at each paint. lineColor() holds the whole colour choice and needs no widget.
 */
#include "qv_scaffold_accessibility_p.h"

#include <pkg_application_scaffold/qv_app_bar_actions_divider.h>
#include <pkg_colors/qv_color_extension.h>
#include <pkg_themes/qv_theme_data_extension.h>
#include <pkg_themes/qv_theme_scope.h>

#include <QEvent>
#include <QPainter>

namespace qv {

namespace {

constexpr int kWidth = 20;
constexpr int kIndent = 10;

} // namespace

QVAppBarActionsDivider::QVAppBarActionsDivider(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setAttribute(Qt::WA_TranslucentBackground);
    installScaffoldAccessibility();
}

QSize QVAppBarActionsDivider::sizeHint() const
{
    // 2 * 10 + 1 = 21 is the least height at which one pixel of line remains.
    return { kWidth, 2 * kIndent + 1 };
}

QColor QVAppBarActionsDivider::lineColor(const QVThemeData &theme)
{
    const QColor base = theme.dividerTheme.color.value_or(
        theme.dividerColor.isValid() ? theme.dividerColor : QColor::fromRgba(0x64BDBDBD));
    // A dark theme uses the base colour only to pick black or white.
    if (QVThemeDataExtension::isLight(theme)) {
        return base;
    }
    return ColorExtension::mostContrastingBlackOrWhite(base);
}

void QVAppBarActionsDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor color = lineColor(*QVThemeScope::of(this));
    const int x = width() / 2;
    // In a bar 56 high the line covers y 10 to 45; at 20 or less nothing is drawn.
    painter.fillRect(QRect(x, kIndent, 1, std::max(0, height() - 2 * kIndent)), color);
}

} // namespace qv
