/*
 * Builds box and input-field decorations as plain values, and draws a labelled outline around a
 * child widget. The box helpers end in one function with a switch per corner. The container puts
 * the child into a frame and the frame into a QVDisabled, so that outline, label and child dim
 * together. The frame keeps no look of its own: at each paint it asks its owner, which derives a
 * decoration from the current theme scope and its label.
 */
#include "qv_kit_accessible_p.h"

#include <pkg_themes/qv_theme_data_extension.h>
#include <pkg_themes/qv_theme_scope.h>
#include <pkg_widgets/qv_border_decoration.h>
#include <pkg_widgets/qv_disabled.h>

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace qv {

namespace QVBorderDecoration {

// With radius 0, borderRadius keeps its default, whatever the corner switches say.
QVBoxDecoration all(
    const QColor &background, const QColor &border, double radius, const AllOptions &options)
{
    QVBoxDecoration decoration;
    decoration.color = background;
    decoration.border = QVBorderSide { border, options.borderWidth };
    if (radius != 0) {
        decoration.borderRadius =
            QVBorderRadius { options.topLeft ? radius : 0, options.topRight ? radius : 0,
                options.bottomLeft ? radius : 0, options.bottomRight ? radius : 0 };
    }
    if (options.shadow) {
        // The shadow drops by 3 only when all four switches are on; one square corner puts it back
        // to offset 0. The switches count here, not the radius.
        const bool allRounded =
            options.topLeft && options.topRight && options.bottomLeft && options.bottomRight;
        QColor grey(0x9E, 0x9E, 0x9E);
        grey.setAlphaF(0.8);
        decoration.boxShadow.push_back(QVBoxShadow { grey, QPointF(0, allRounded ? 3 : 0), 13, 5 });
    }
    return decoration;
}

QVBoxDecoration allRound(const QColor &border, const RoundOptions &options)
{
    return all(options.backgroundColor, border, options.borderRadius,
        { .borderWidth = options.borderWidth,
            .topLeft = true,
            .topRight = true,
            .bottomLeft = true,
            .bottomRight = true });
}

QVBoxDecoration shadowRound(double radius)
{
    // Radius 0 turns the switches off too; otherwise all() would take the corners for rounded and
    // move the shadow down by 3.
    const bool round = radius != 0;
    return all(Qt::white, Qt::transparent, radius,
        { .borderWidth = 0,
            .topLeft = round,
            .topRight = round,
            .bottomLeft = round,
            .bottomRight = round,
            .shadow = true });
}

} // namespace QVBorderDecoration

namespace pkg_widgets {

QVOutlineInputBorder QVRoundedBorderInput(const QColor &color)
{
    return { QVBorderSide { color, 1 }, 5, 4 };
}

QVInputDecoration QVRoundedBorderInputDecoration(
    const QColor &color, const QWidget *context, const QString &label)
{
    const auto theme = QVThemeScope::of(context);
    const bool light = QVThemeDataExtension::isLight(*theme);
    QVInputDecoration decoration;
    decoration.labelText = label;
    decoration.enabledBorder = QVRoundedBorderInput(color);
    // The near-white for a dark theme goes to border only. OutlinedFrame paints enabledBorder,
    // which has the caller's colour in both themes.
    decoration.border = QVRoundedBorderInput(light ? color : QColor(0xFA, 0xFA, 0xFA));
    if (theme->inputDecorationTheme.floatingLabelStyle) {
        // The whole theme style is copied first, so the colour has to be replaced after it.
        decoration.labelStyle = *theme->inputDecorationTheme.floatingLabelStyle;
        decoration.labelStyle.color = color;
    } else {
        decoration.labelStyle.fontSize = 14;
        decoration.labelStyle.color = light ? color : QColor(0xDC, 0xDC, 0xDC);
    }
    return decoration;
}

} // namespace pkg_widgets

namespace {

// The floating label's font: three quarters of the label's size.
QFont floatingLabelFont(const QVInputDecoration &decoration, const QFont &base)
{
    QFont labelFont = decoration.labelStyle.font(base);
    // A label size of 14 gives 10.5, rounded to 11 pixels. An unset size counts as 14, and the
    // floor of 1 is there because QFont refuses pixel sizes of zero or less.
    labelFont.setPixelSize(std::max(
        1, static_cast<int>(std::lround(decoration.labelStyle.fontSize.value_or(14) * 0.75))));
    return labelFont;
}

// The outline with its notch and the floating label; the child sits inside the padding.
class OutlinedFrame : public QWidget
{
public:
    OutlinedFrame(QVBorderContainer *owner, QWidget *child)
        : m_owner(owner)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(12, 16, 12, 12);
        if (child) {
            layout->addWidget(child);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QVInputDecoration decoration = m_owner->decoration();
        const QVOutlineInputBorder &border = decoration.enabledBorder;
        const QFont labelFont = floatingLabelFont(decoration, font());
        const QFontMetricsF metrics(labelFont);
        const double labelHeight = metrics.height();
        // The top line runs through the middle of the label. The other sides are inset by half the
        // pen, so that the widget's edge does not cut the stroke.
        const double top = labelHeight / 2.0;
        const double half = border.borderSide.width / 2.0;
        const QRectF outline(half, top, width() - 2 * half, height() - top - half);
        const double labelWidth = metrics.horizontalAdvance(decoration.labelText);
        // The 12 is the layout's left margin and also the x of the label's text below; they change
        // together. A gapPadding of 4 and a label 50 wide give a gap from 8 to 66.
        const double gapStart = 12 - border.gapPadding;
        const double gapEnd = 12 + labelWidth + border.gapPadding;
        const double r = border.borderRadius;

        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.moveTo(outline.left() + gapStart, outline.top());
        // The path runs clockwise and ends at gapStart. Without a label it also starts there, so
        // the outline closes; with one it starts at gapEnd and leaves the notch open.
        if (decoration.labelText.isEmpty()) {
            path.lineTo(outline.right() - r, outline.top());
        } else {
            path.moveTo(outline.left() + gapEnd, outline.top());
            path.lineTo(outline.right() - r, outline.top());
        }
        // Qt counts arc angles counter-clockwise from three o'clock, so a sweep of -90 turns the
        // corner clockwise, here from the top to the right side.
        path.arcTo(QRectF(outline.right() - 2 * r, outline.top(), 2 * r, 2 * r), 90, -90);
        path.lineTo(outline.right(), outline.bottom() - r);
        path.arcTo(QRectF(outline.right() - 2 * r, outline.bottom() - 2 * r, 2 * r, 2 * r), 0, -90);
        path.lineTo(outline.left() + r, outline.bottom());
        path.arcTo(QRectF(outline.left(), outline.bottom() - 2 * r, 2 * r, 2 * r), 270, -90);
        path.lineTo(outline.left(), outline.top() + r);
        path.arcTo(QRectF(outline.left(), outline.top(), 2 * r, 2 * r), 180, -90);
        path.lineTo(outline.left() + gapStart, outline.top());
        painter.strokePath(path, QPen(border.borderSide.color, border.borderSide.width));

        if (!decoration.labelText.isEmpty()) {
            painter.setFont(labelFont);
            painter.setPen(decoration.labelStyle.color.value_or(border.borderSide.color));
            painter.drawText(QRectF(12, 0, labelWidth + 1, labelHeight),
                Qt::AlignLeft | Qt::AlignVCenter, decoration.labelText);
        }
    }

private:
    QVBorderContainer *m_owner;
};

} // namespace

QVBorderContainer::QVBorderContainer(
    const QString &label, QWidget *child, bool disabled, QWidget *parent)
    : QWidget(parent)
    , m_label(label)
{
    installKitAccessibility();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_wrapper = new QVDisabled(disabled, new OutlinedFrame(this, child));
    layout->addWidget(m_wrapper);
    // The label is painted, not a widget, so assistive tools learn it from here.
    setAccessibleName(label);
}

int QVBorderContainer::outlineTop() const
{
    // Rounds the height at which OutlinedFrame draws its top line: a label 13 high gives 6.5, so
    // 7.
    return static_cast<int>(
        std::lround(QFontMetricsF(floatingLabelFont(decoration(), font())).height() / 2.0));
}

QVInputDecoration QVBorderContainer::decoration() const
{
    return pkg_widgets::QVRoundedBorderInputDecoration(
        QVThemeScope::of(this)->primaryColor, this, m_label);
}

} // namespace qv
