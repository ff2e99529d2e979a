#include <pkg_rate_limit/qv_timer_source.h>
#include <pkg_widgets/qv_scroll_container.h>

#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVariantAnimation>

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

} // namespace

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
    m_grow->setStartValue(m_scale);
    m_grow->setEndValue(shown ? 1.0 : 0.0);
    if (shown) {
        show();
        raise();
    }
    m_grow->start();
}

void QVScrollToTopButton::settle()
{
    if (m_grow->state() == QAbstractAnimation::Running) {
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
    const QRectF circle((kSize - d) / 2, (kSize - d) / 2, d, d);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::Highlight));
    painter.drawEllipse(circle);
    // An upward chevron over a stem.
    QPen pen(palette().color(QPalette::HighlightedText), 2.5 * m_scale, Qt::SolidLine, Qt::RoundCap,
        Qt::RoundJoin);
    painter.setPen(pen);
    const QPointF c = circle.center();
    const qreal s = d * 0.2;
    QPainterPath arrow;
    arrow.moveTo(c.x() - s, c.y());
    arrow.lineTo(c.x(), c.y() - s);
    arrow.lineTo(c.x() + s, c.y());
    arrow.moveTo(c.x(), c.y() - s);
    arrow.lineTo(c.x(), c.y() + s);
    painter.drawPath(arrow);
}

QVScrollContainer::QVScrollContainer(
    QVScrollContent *content, QVTimerSource *timers, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_content(content)
    , m_timers(timers ? timers : &QVTimerSource::system())
    , m_prompt(new QVScrollToTopButton(this))
{
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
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

void QVScrollContainer::contentChanged()
{
    updateRange();
    viewport()->update();
}

void QVScrollContainer::doScrollToBottom()
{
    if (m_bottomTimer) {
        m_bottomTimer->cancel();
    }
    QPointer<QVScrollContainer> self(this);
    m_bottomTimer = m_timers->start(kScrollToBottomDelayMs, [self] {
        if (self) {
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
    bar->setRange(0, std::max(0, height - viewport()->height()));
}

void QVScrollContainer::placePrompt()
{
    const QRect area = viewport()->geometry();
    m_prompt->move(area.right() - kPromptMargin - m_prompt->width() + 1,
        area.bottom() - kPromptMargin - m_prompt->height() + 1);
}

void QVScrollContainer::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const QRect band = event->rect();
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
