/*
 * Lays out, measures and paints a text in the style of the surrounding theme, and offers a
 * container that gives its child a monospace font. Style and font are worked out anew for each
 * measurement and paint, so a hint and the painting that follows start from the same rules. The
 * preferred size, the height for a width and the plain and faded painting share one layout helper
 * and one line limit. Elided painting cuts the text by font metrics instead, and its tooltip
 * repeats that cut when asked.
 */
#include "qv_kit_accessible_p.h"

#include <pkg_themes/qv_theme_scope.h>
#include <pkg_widgets/qv_roboto_mono.h>
#include <pkg_widgets/qv_text.h>
#include <pkg_widgets/qv_tooltip.h>

#include <QEvent>
#include <QFontDatabase>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace qv {

namespace {

// Lays the text out in lines of `width` (no wrapping when width is negative), at most
// `maxLines`; returns the height used and whether text was left over.
struct Laid
{
    // Held by pointer because a QTextLayout can be neither copied nor moved, while this struct is
    // returned by value.
    std::unique_ptr<QTextLayout> layout;
    // The natural width of the widest line, not the width asked for, so paintEvent can compare it
    // with the widget to see whether the text fits.
    double width = 0;
    double height = 0;
    bool clipped = false;
};

Laid layOut(const QString &text, const QFont &font, double width, bool wrap, int maxLines)
{
    Laid laid;
    laid.layout = std::make_unique<QTextLayout>(text, font);
    QTextOption option;
    // Wrapping needs a positive width. At 0, or at the -1 that sizeHint passes, the text is laid
    // out unwrapped; the test inside the loop has to agree with this one.
    option.setWrapMode(
        wrap && width > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    laid.layout->setTextOption(option);
    laid.layout->beginLayout();
    int lines = 0;
    qsizetype end = 0;
    while (lines < maxLines) {
        QTextLine line = laid.layout->createLine();
        if (!line.isValid()) {
            break;
        }
        if (wrap && width > 0) {
            line.setLineWidth(width);
        } else {
            // Room for as many columns as the text has characters, so the line does not run out of
            // room before the text ends.
            line.setNumColumns(text.size());
        }
        // Lines are stacked from 0 at the height summed so far: three lines of 20 stand at 0, 20
        // and 40, and the height ends at 60.
        line.setPosition(QPointF(0, laid.height));
        laid.height += line.height();
        laid.width = std::max(laid.width, line.naturalTextWidth());
        end = line.textStart() + line.textLength();
        ++lines;
    }
    laid.clipped = end < text.size();
    laid.layout->endLayout();
    return laid;
}

} // namespace

QVText::QVText(const QString &text, QWidget *parent)
    : QVText(text, Options {}, parent)
{ }

QVText::QVText(const QString &text, Options options, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_options(std::move(options))
{
    installKitAccessibility();
    setAccessibleName(m_text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// Both the size hints and the picture depend on the text, so a change asks for a new measurement
// and a repaint. Setting the same text again costs neither.
void QVText::setText(const QString &text)
{
    if (text == m_text) {
        return;
    }
    m_text = text;
    setAccessibleName(m_text);
    updateGeometry();
    update();
}

// Starts from the theme's body text, with the surface text colour filled in if that has none, and
// merges the options' style into it. The themeColor callback comes last, so it replaces whatever
// colour the merge gave.
QVTextStyle QVText::effectiveStyle() const
{
    const auto theme = QVThemeScope::of(this);
    QVTextStyle base = theme->textTheme.bodyMedium;
    if (!base.color) {
        base.color = theme->colorScheme.onSurface;
    }
    QVTextStyle style = base.merge(m_options.style);
    if (m_options.themeColor) {
        style.color = m_options.themeColor(*theme);
    }
    return style;
}

QFont QVText::effectiveFont() const
{
    return effectiveStyle().font(font());
}

// Fading and eliding work on a single line, so they overrule maxLines. Without either, an unset
// maxLines means practically no limit.
int QVText::lineLimit() const
{
    if (m_options.fade || m_options.elide) {
        return 1;
    }
    return m_options.maxLines.value_or(std::numeric_limits<int>::max());
}

// Measured without wrapping, so the preferred width is that of the unbroken text. Fractions are
// rounded up: 80.2 becomes 81, as 80 would already be too narrow for it.
QSize QVText::sizeHint() const
{
    const Laid laid = layOut(m_text, effectiveFont(), -1, false, lineLimit());
    return { static_cast<int>(std::ceil(laid.width)), static_cast<int>(std::ceil(laid.height)) };
}

QString QVText::shownText() const
{
    return QFontMetricsF(effectiveFont()).elidedText(m_text, Qt::ElideRight, width());
}

// An elided text may shrink to its ellipsis, a fading or wrapping one to no width at all but still
// one line high. Otherwise nothing would mark a cut, so the full size is the minimum.
QSize QVText::minimumSizeHint() const
{
    if (m_options.elide) {
        const QFontMetricsF metrics(effectiveFont());
        return { static_cast<int>(std::ceil(metrics.horizontalAdvance(QChar(0x2026)))),
            static_cast<int>(std::ceil(metrics.height())) };
    }
    if (m_options.fade || m_options.softWrap) {
        const QFontMetricsF metrics(effectiveFont());
        return { 0, static_cast<int>(std::ceil(metrics.height())) };
    }
    return sizeHint();
}

// The limit caps the height: a text that needs five lines of 20 at this width gets 40 when two
// lines are allowed.
int QVText::heightForWidth(int width) const
{
    const Laid laid = layOut(m_text, effectiveFont(), width, true, lineLimit());
    return static_cast<int>(std::ceil(laid.height));
}

void QVText::paintEvent(QPaintEvent *)
{
    const QVTextStyle style = effectiveStyle();
    if (m_options.elide) {
        const QFont textFont = style.font(font());
        const QString shown = QFontMetricsF(textFont).elidedText(m_text, Qt::ElideRight, width());
        // Attached at the first cut, because attach ignores a message that is empty at that
        // moment. The flag keeps later paints from adding another controller. When the widget
        // grows wide enough again, the message turns empty and no tip is shown.
        if (shown != m_text && !m_tipAttached) {
            // The whole text, while it is cut, on hovering.
            m_tipAttached = true;
            QVTooltip::attach(this, [this] { return shownText() != m_text ? m_text : QString(); });
        }
        QPainter painter(this);
        painter.setFont(textFont);
        painter.setPen(style.color.value_or(palette().color(QPalette::WindowText)));
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        return;
    }
    const bool wrap = !m_options.fade && m_options.softWrap;
    const Laid laid = layOut(m_text, style.font(font()), width(), wrap, lineLimit());
    const QColor color = style.color.value_or(palette().color(QPalette::WindowText));
    // Centred, but not above the top edge: 24 in a height of 40 starts at 8, while a text taller
    // than the widget starts at 0 and keeps its beginning in view.
    const double top = std::max(0.0, (height() - laid.height) / 2.0);
    QPainter painter(this);
    if (!m_options.fade || laid.width <= width()) {
        painter.setPen(color);
        laid.layout->draw(&painter, QPointF(0, top));
        return;
    }
    // The end of a text that does not fit fades out: the text is drawn on a layer of its own
    // whose alpha falls to nothing over the last part, then the layer onto the widget.
    const qreal ratio = devicePixelRatioF();
    // The layer is sized in device pixels, 200 by 40 for a widget of 100 by 20 at ratio 2. Setting
    // the ratio on it keeps the drawing below in widget coordinates.
    QPixmap layer(size() * ratio);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the layer is drawn onto the widget.
        QPainter text(&layer);
        text.setPen(color);
        laid.layout->draw(&text, QPointF(0, top));
        // Two line heights, at most the whole widget: at a font height of 20 the last 40 fade, in
        // a widget 30 wide all 30.
        const double fadeWidth =
            std::min<double>(width(), QFontMetricsF(style.font(font())).height() * 2);
        QLinearGradient gradient(width() - fadeWidth, 0, width(), 0);
        gradient.setColorAt(0, QColor(0, 0, 0, 255));
        gradient.setColorAt(1, QColor(0, 0, 0, 0));
        // Keeps what is on the layer in proportion to the gradient's alpha, so the gradient's
        // black is not seen. Done straight on the widget, it would fade the background along with
        // the text.
        text.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        text.fillRect(QRectF(width() - fadeWidth, 0, fadeWidth, height()), gradient);
    }
    painter.drawPixmap(0, 0, layer);
}

void QVText::changeEvent(QEvent *event)
{
    // The hints are measured with the widget's font, so the layout has to ask for them again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

// The font is set on this container and reaches the child through Qt's font inheritance. The
// layout makes the child a child widget of this one, which then owns it; a null child leaves the
// container empty.
QVMonospaceFont::QVMonospaceFont(QWidget *child, QWidget *parent)
    : QWidget(parent)
    , m_child(child)
{
    QFont monospace = font();
    monospace.setFamilies({ family() });
    monospace.setStyleHint(QFont::Monospace);
    setFont(monospace);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_child) {
        layout->addWidget(m_child);
    }
}

QString QVMonospaceFont::family()
{
    return QVRobotoMono::family();
}

} // namespace qv
