/*
 * Scrolls content that paints itself, with its own scroll bar look and a button that leads back to
 * the top. The container asks the content for its height at the viewport's width, sets the bar's
 * range from it, and on paint asks only for the band that needs drawing. Each scroll goes through
 * scrollContentsBy, which repaints and feeds the offset to a rule that decides whether the button
 * shows. Content that changes must be announced through contentChanged, or range and picture stay
 * stale.
 */
#include <pkg_rate_limit/qv_timer_source.h>
#include <pkg_themes/qv_readable_colors.h>
#include <pkg_themes/qv_theme_scope.h>
#include <pkg_widgets/qv_scroll_container.h>

#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QVariantAnimation>

#include <algorithm>

namespace qv {

namespace {

constexpr int kScrollToBottomDelayMs = 50;
constexpr int kPromptMargin = 16;

// The "fast out, slow in" curve: cubic Bézier (0.4, 0.0) (0.2, 1.0).
QEasingCurve legacyCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.4, 0.0), QPointF(0.2, 1.0), QPointF(1.0, 1.0));
    return curve;
}

constexpr int kThumbInset = 2;
constexpr int kMinimumThumb = 24;

} // namespace

QVScrollbarStyle::QVScrollbarStyle()
    : QProxyStyle()
{ }

int QVScrollbarStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
    QStyleHintReturn *returnData) const
{
    if (hint == SH_ScrollBar_Transient) {
        return 0; // always shown
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QRect QVScrollbarStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option,
    SubControl subControl, const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar) {
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    }
    // No arrow buttons: the groove is the whole bar, the thumb's length follows the page.
    const QRect all = bar->rect;
    const bool vertical = bar->orientation == Qt::Vertical;
    const int length = vertical ? all.height() : all.width();
    const int range = bar->maximum - bar->minimum;
    int thumb = length;
    if (range > 0) {
        // The thumb takes the page's share of the whole content: a 200 pixel bar with page 200 and
        // range 800 gives 200 * 200 / 1000 = 40. With range 9800 the share is 4, raised to 24. The
        // product is computed in 64 bits because long content could overflow an int, and the lower
        // bound shrinks with a very short bar because std::clamp needs it no larger than the upper
        // one.
        thumb = std::clamp(int(qint64(length) * bar->pageStep / (range + bar->pageStep)),
            std::min(kMinimumThumb, length), length);
    }
    // The thumb can travel only the length it leaves free: with length 200, thumb 40 and position
    // 400 of 800, it starts at 80 of 160.
    const int start = sliderPositionFromValue(
        bar->minimum, bar->maximum, bar->sliderPosition, length - thumb, bar->upsideDown);
    const auto span = [&](int from, int size) {
        return vertical ? QRect(all.left(), all.top() + from, all.width(), size)
                        : QRect(all.left() + from, all.top(), size, all.height());
    };
    switch (subControl) {
    case SC_ScrollBarGroove:
        return all;
    case SC_ScrollBarSlider:
        return span(start, thumb);
    case SC_ScrollBarSubPage:
        // Sub page, slider and add page meet without gaps or overlap, so together they fill the
        // groove.
        return span(0, start);
    case SC_ScrollBarAddPage:
        return span(start + thumb, length - start - thumb);
    default:
        return {};
    }
}

QStyle::SubControl QVScrollbarStyle::hitTestComplexControl(ComplexControl control,
    const QStyleOptionComplex *option, const QPoint &position, const QWidget *widget) const
{
    if (control != CC_ScrollBar) {
        return QProxyStyle::hitTestComplexControl(control, option, position, widget);
    }
    // The groove is left out because it covers the whole bar; the three parts are what a press can
    // act on.
    for (const SubControl part : { SC_ScrollBarSlider, SC_ScrollBarSubPage, SC_ScrollBarAddPage }) {
        if (subControlRect(control, option, part, widget).contains(position)) {
            return part;
        }
    }
    return SC_None;
}

void QVScrollbarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
    QPainter *painter, const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const auto theme = QVThemeScope::of(widget);
    // Track and thumb colours are both derived against the log background, the page they are drawn
    // for.
    const QColor page = QVReadableColors::logBackground(*theme);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    const QRectF groove = QRectF(bar->rect);
    const double radius = std::min(groove.width(), groove.height()) / 2;
    painter->setBrush(QVReadableColors::scrollTrack(*theme, page));
    painter->drawRoundedRect(groove, radius, radius);
    // With nothing to scroll only the track is drawn, although subControlRect would give a thumb
    // as long as the bar.
    if (bar->maximum > bar->minimum) {
        // The inset affects the drawing only; the area that can be grabbed keeps its full size.
        const QRectF thumb = QRectF(subControlRect(control, option, SC_ScrollBarSlider, widget))
                                 .adjusted(kThumbInset, kThumbInset, -kThumbInset, -kThumbInset);
        const double r = std::min(thumb.width(), thumb.height()) / 2;
        painter->setBrush(QVReadableColors::scrollThumb(*theme, page));
        painter->drawRoundedRect(thumb, r, r);
    }
    painter->restore();
}

// Decides from the latest offset whether the button shows, with some slack so that small movements
// do not make it flicker. While hidden it remembers the deepest offset, and a climb of more than
// kTurnDistance from there shows the button. While visible it remembers the highest point reached,
// and going down more than kTurnDistance from there hides it, as does coming within kShowBeyond of
// the top. Each switch restarts the other mark at the current offset.
bool QVScrollToTopRule::update(int offset)
{
    if (m_visible) {
        m_trough = std::min(m_trough, offset);
        if (offset <= kShowBeyond || offset - m_trough > kTurnDistance) {
            m_visible = false;
            m_peak = offset;
        }
    } else {
        m_peak = std::max(m_peak, offset);
        if (offset > kShowBeyond && m_peak - offset > kTurnDistance) {
            m_visible = true;
            m_trough = offset;
        }
    }
    return m_visible;
}

QVScrollToTopButton::QVScrollToTopButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFixedSize(kSize, kSize);
    setFocusPolicy(Qt::NoFocus);
    m_grow = new QVariantAnimation(this);
    m_grow->setDuration(kAnimationMs);
    m_grow->setEasingCurve(legacyCurve());
    connect(m_grow, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_scale = value.toReal();
        update();
    });
    // Hides the button only once it has shrunk. Stopping the animation early does not emit
    // finished, so a reversal halfway does not end up here with the old goal.
    connect(m_grow, &QVariantAnimation::finished, this, [this] { setVisible(m_shown); });
    hide();
}

void QVScrollToTopButton::setShown(bool shown)
{
    if (shown == m_shown) {
        return;
    }
    m_shown = shown;
    m_grow->stop();
    // Starts from the present size, so a button turned back at scale 0.6 shrinks from 0.6 and does
    // not jump.
    m_grow->setStartValue(m_scale);
    m_grow->setEndValue(shown ? 1.0 : 0.0);
    // Must be visible before it grows, while hiding waits for the end of the animation.
    if (shown) {
        show();
        raise();
    }
    m_grow->start();
}

void QVScrollToTopButton::settle()
{
    if (m_grow->state() == QAbstractAnimation::Running) {
        // Jumping to the end sets the final scale and lets the animation finish, which also
        // applies the final visibility.
        m_grow->setCurrentTime(m_grow->duration());
    }
}

void QVScrollToTopButton::paintEvent(QPaintEvent *)
{
    if (m_scale <= 0) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal d = kSize * m_scale;
    // Keeps the circle centred in the fixed square while it grows.
    const QRectF circle((kSize - d) / 2, (kSize - d) / 2, d, d);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::Highlight));
    painter.drawEllipse(circle);
    // An upward chevron over a stem.
    QPen pen(palette().color(QPalette::HighlightedText), 2.5 * m_scale, Qt::SolidLine, Qt::RoundCap,
        Qt::RoundJoin);
    painter.setPen(pen);
    const QPointF c = circle.center();
    // The arrow scales with the circle: a diameter of 40 gives 8, so it is 16 wide and 16 high.
    const qreal s = d * 0.2;
    QPainterPath arrow;
    arrow.moveTo(c.x() - s, c.y());
    arrow.lineTo(c.x(), c.y() - s);
    arrow.lineTo(c.x() + s, c.y());
    arrow.moveTo(c.x(), c.y() - s);
    arrow.lineTo(c.x(), c.y() + s);
    painter.drawPath(arrow);
}

// The content is called on paint, resize and contentChanged without a check, so it must stay valid
// as long as those can happen.
QVScrollContainer::QVScrollContainer(
    QVScrollContent *content, QVTimerSource *timers, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_content(content)
    , m_timers(timers ? timers : &QVTimerSource::system())
    , m_prompt(new QVScrollToTopButton(this))
{
    setFrameShape(QFrame::NoFrame);
    // A bar that is always there keeps the viewport's width the same whether or not the content
    // overflows, so the height measured at that width stays right.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *barStyle = new QVScrollbarStyle;
    // A widget does not own the style it is given, so the bar is made its parent.
    barStyle->setParent(verticalScrollBar());
    verticalScrollBar()->setStyle(barStyle);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(20);
    viewport()->setAutoFillBackground(false);
    connect(m_prompt, &QAbstractButton::clicked, this, &QVScrollContainer::scrollToTop);
    m_toTop = new QVariantAnimation(this);
    m_toTop->setDuration(QVScrollToTopButton::kAnimationMs);
    m_toTop->setEasingCurve(legacyCurve());
    connect(m_toTop, &QVariantAnimation::valueChanged, this,
        [this](const QVariant &value) { verticalScrollBar()->setValue(value.toInt()); });
}

QVScrollContainer::~QVScrollContainer()
{
    if (m_bottomTimer) {
        m_bottomTimer->cancel();
    }
}

int QVScrollContainer::offset() const
{
    return verticalScrollBar()->value();
}

// The range comes first, since shrinking content may move the offset that the repaint uses.
void QVScrollContainer::contentChanged()
{
    updateRange();
    viewport()->update();
}

// Each call replaces the pending one, so a burst of calls ends in a single jump. The maximum is
// read when the timer fires and so includes content added in the meantime.
void QVScrollContainer::doScrollToBottom()
{
    if (m_bottomTimer) {
        m_bottomTimer->cancel();
    }
    QPointer<QVScrollContainer> self(this);
    m_bottomTimer = m_timers->start(kScrollToBottomDelayMs, [self] {
        if (self) {
            // A running scroll to the top would pull the view away again at its next step.
            self->m_toTop->stop();
            self->verticalScrollBar()->setValue(self->verticalScrollBar()->maximum());
        }
    });
}

void QVScrollContainer::scrollToTop()
{
    m_toTop->stop();
    m_toTop->setStartValue(offset());
    m_toTop->setEndValue(0);
    m_toTop->start();
}

void QVScrollContainer::updateRange()
{
    const int height = m_content->contentHeight(viewport()->width());
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    // Content 1000 high in a viewport of 400 gives 0 to 600; shorter content gives 0 to 0. The bar
    // itself pulls its value back into a smaller range.
    bar->setRange(0, std::max(0, height - viewport()->height()));
}

void QVScrollContainer::placePrompt()
{
    const QRect area = viewport()->geometry();
    // QRect::right is the last pixel inside, hence the + 1: in an area 400 wide from 0, a prompt
    // of 40 lands at 344 and ends 16 before the edge.
    m_prompt->move(area.right() - kPromptMargin - m_prompt->width() + 1,
        area.bottom() - kPromptMargin - m_prompt->height() + 1);
}

void QVScrollContainer::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    // The content's rows reach past the band (the last one hangs below the view), and inside
    // the window's overlay scene the clip the window system sets for the viewport does not hold
    // in every paint: a theme switch while the log grew left such a row standing below the view.
    // The band is clipped here, so nothing is drawn outside what was asked for.
    painter.setClipRegion(event->region(), Qt::IntersectClip);
    const QRect band = event->rect();
    // From here on the painter works in content coordinates. The band's end is exclusive: rows 0
    // to 49 of the view at offset 100 are asked for as 100 to 150.
    painter.translate(0, -offset());
    m_content->paintContent(
        painter, viewport()->width(), band.top() + offset(), band.bottom() + 1 + offset());
}

void QVScrollContainer::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateRange();
    placePrompt();
}

void QVScrollContainer::scrollContentsBy(int, int)
{
    viewport()->update();
    m_prompt->setShown(m_rule.update(offset()));
}

} // namespace qv
