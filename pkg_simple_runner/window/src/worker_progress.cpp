/*
 * Draws the box shown during a run: an animation, a message and two bars with counters, one for
 * the current step and one for the whole. The box listens to the page model, and each change makes
 * refresh() copy the message and counts into labels and bars. A bar turns its pair of counts into
 * a fraction, or into no value, in which case a timer moves a segment along the track while the
 * bar is visible. Assistive tools read the same value through an interface whose factory is
 * installed with the first bar.
 */
#include <pkg_colors/qv_color_extension.h>
#include <pkg_simple_runner/worker_progress.h>
#include <pkg_themes/qv_theme_scope.h>
#include <pkg_widgets/qv_animations.h>
#include <pkg_widgets/qv_border_decoration.h>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace qv {

namespace {

// The bar in percent, or 0 of 0 while it has no value.
class ProgressBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit ProgressBarAccessible(WorkerProgressBar *bar)
        : QAccessibleWidget(bar, QAccessible::ProgressBar)
    { }

    // Qt asks for the value interface by its type; without this answer the percentage could not be
    // read as a number.
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface) {
            return static_cast<QAccessibleValueInterface *>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value) {
            // An empty text keeps a bar without a value from being read out as "0%".
            return bar()->value() ? QStringLiteral("%1%").arg(percent()) : QString();
        }
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return percent(); }

    // The bar only displays, so a value set from outside is ignored.
    void setCurrentValue(const QVariant &) override { }

    QVariant maximumValue() const override { return bar()->value() ? 100 : 0; }

    QVariant minimumValue() const override { return 0; }

    QVariant minimumStepSize() const override { return 0; }

private:
    // The cast holds because the factory makes this object for progress bars only.
    WorkerProgressBar *bar() const { return static_cast<WorkerProgressBar *>(widget()); }

    // Rounded to whole percent: 1 of 3 gives 33, 2 of 3 gives 67.
    int percent() const { return bar()->value() ? qRound(*bar()->value() * 100) : 0; }
};

// Qt asks its factories by class name, and null passes the request on. The string must match the
// class name with its namespace, so renaming the class means changing it here as well.
QAccessibleInterface *progressBarFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("qv::WorkerProgressBar") && object) {
        return new ProgressBarAccessible(static_cast<WorkerProgressBar *>(object));
    }
    return nullptr;
}

} // namespace

WorkerProgressBar::WorkerProgressBar(QColor color, QWidget *parent)
    : QWidget(parent)
    , m_color(std::move(color))
{
    // A static local runs its initializer once, so further bars do not install the factory again.
    static const bool installed = (QAccessible::installFactory(progressBarFactory), true);
    Q_UNUSED(installed);
    setFixedSize(358, 10);
}

// 3 of 4 gives 0.75, and 5 of 4 is held at 1.0. A total of 0 or less, or a negative current count,
// gives no value.
std::optional<double> WorkerProgressBar::valueOf(int current, int total)
{
    if (total <= 0 || current < 0) {
        return std::nullopt;
    }
    return std::clamp(double(current) / double(total), 0.0, 1.0);
}

void WorkerProgressBar::setPair(int current, int total)
{
    const std::optional<double> before = m_value;
    m_value = valueOf(current, total);
    // Assistive tools are told only of real changes, and the event is not built at all when none
    // is active. A lost value is reported as 0.
    if (m_value != before && QAccessible::isActive()) {
        QAccessibleValueChangeEvent change(this, m_value ? qRound(*m_value * 100) : 0);
        QAccessible::updateAccessibility(&change);
    }
    // The timer runs only while the bar has no value and is visible; an id of 0 means that none is
    // running. A bar that loses its value while hidden gets its timer in showEvent.
    if (m_value && m_timer) {
        killTimer(m_timer);
        m_timer = 0;
    } else if (!m_value && !m_timer && isVisible()) {
        m_timer = startTimer(30);
    }
    update();
}

void WorkerProgressBar::showEvent(QShowEvent *)
{
    if (!m_value && !m_timer) {
        m_timer = startTimer(30);
    }
}

// The phase is kept, so the sweep goes on from the same place when the bar is shown again.
void WorkerProgressBar::hideEvent(QHideEvent *)
{
    if (m_timer) {
        killTimer(m_timer);
        m_timer = 0;
    }
}

void WorkerProgressBar::timerEvent(QTimerEvent *)
{
    // 200 / 4 = 50 ticks of 30 ms make one sweep last about 1.5 seconds.
    m_phase = (m_phase + 4) % 200;
    update();
}

void WorkerProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath track;
    track.addRoundedRect(QRectF(rect()), 5, 5);
    // The clip rounds the ends of everything painted below, so plain rectangles are enough.
    painter.setClipPath(track);
    QColor faint = m_color;
    faint.setAlphaF(0.25f);
    painter.fillRect(rect(), faint);
    if (m_value) {
        painter.fillRect(QRectF(0, 0, width() * *m_value, height()), m_color);
    } else {
        // A third of the track sweeping across.
        const double span = width() / 3.0;
        // At phase 0 the segment lies just outside the left edge, at 100 it is centred, and
        // towards 200 it leaves on the right, so the restart is not seen as a jump.
        const double x = (m_phase / 200.0) * (width() + span) - span;
        painter.fillRect(QRectF(x, 0, span, height()), m_color);
    }
}

namespace {

QLabel *centredLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

WorkerProgress::WorkerProgress(std::shared_ptr<SimpleRunnerPageModel> model, QWidget *parent,
    std::function<std::shared_ptr<const SimpleRunnerText>()> text)
    : QWidget(parent)
    , m_model(std::move(model))
    , m_text(std::move(text))
{
    setFixedWidth(kWidth);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(20);
    auto *animation = new QVProcessingAnimation(this);
    animation->setFixedSize(100, 100);
    m_animation = animation;
    row->addWidget(animation, 0, Qt::AlignVCenter);
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    m_message = centredLabel(this);
    column->addWidget(m_message);
    column->addSpacing(10);
    m_secondaryCounter = centredLabel(this);
    column->addWidget(m_secondaryCounter);
    m_secondaryBar = new WorkerProgressBar(QColor(0x03, 0xA9, 0xF4), this);
    column->addWidget(m_secondaryBar, 0, Qt::AlignHCenter);
    column->addSpacing(10);
    m_primaryBar = new WorkerProgressBar(QColor(0x4C, 0xAF, 0x50), this);
    column->addWidget(m_primaryBar, 0, Qt::AlignHCenter);
    m_primaryCounter = centredLabel(this);
    m_primaryCounter->setContentsMargins(0, 10, 0, 0);
    column->addWidget(m_primaryCounter);
    row->addLayout(column, 1);
    // The listener hears only later changes, so the first refresh is made by hand.
    m_listener = m_model->addListener([this] { refresh(); });
    refresh();
}

WorkerProgress::~WorkerProgress()
{
    // The model is shared and may outlive the box; a listener left behind would call into a
    // deleted object.
    m_model->removeListener(m_listener);
}

void WorkerProgress::refresh()
{
    // The texts are read at each refresh, so a new language appears with the next change of the
    // model. Without a source or a result, one shared English text is used.
    std::shared_ptr<const SimpleRunnerText> text = m_text ? m_text() : nullptr;
    if (!text) {
        static const auto english = std::make_shared<const SimpleRunnerTextEn>();
        text = english;
    }
    setAccessibleName(text->processing());
    m_animation->setAccessibleName(text->processing());
    m_primaryBar->setAccessibleName(text->progress());
    m_secondaryBar->setAccessibleName(text->stepProgress());
    const auto &model = *m_model;
    m_message->setText(model.message().value_or(QString()));
    const int currentSecondary = model.currentSecondary();
    const int totalSecondary = model.totalSecondary();
    m_secondaryCounter->setText(
        QStringLiteral("%1 / %2").arg(currentSecondary).arg(totalSecondary));
    m_secondaryCounter->setContentsMargins(0, 0, 0, 10);
    // The counter shows for totals from 2 to 4999. A total of 6000 shows the bar alone, and a
    // total of 1 shows neither.
    m_secondaryCounter->setVisible(totalSecondary >= 2 && totalSecondary < 5000);
    // The pair is set before the visibility, so that the show event already knows whether the
    // sweep timer is needed. The pair -1 and -1 shows a sweeping bar without a counter.
    m_secondaryBar->setPair(currentSecondary, totalSecondary);
    m_secondaryBar->setVisible(totalSecondary > 1 || (totalSecondary < 0 && currentSecondary < 0));
    m_primaryBar->setPair(model.current(), model.total());
    m_primaryCounter->setText(QStringLiteral("%1 / %2").arg(model.current()).arg(model.total()));
    // Only the counter is hidden for totals up to 1; the primary bar stays.
    m_primaryCounter->setVisible(model.total() > 1);
    // Counters and bar come and go, so the height is fitted again; the width is fixed.
    adjustSize();
}

void WorkerProgress::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto theme = QVThemeScope::of(this);
    const QColor primary = theme->colorScheme.primary;
    // A theme may leave the container colour unset; the primary colour then stands in.
    const QColor container = theme->colorScheme.primaryContainer.isValid()
        ? theme->colorScheme.primaryContainer
        : primary;
    // The half-pixel inset keeps a thin border, drawn centred on the edge, from being cut by the
    // widget's bounds.
    QVBorderDecoration::allRound(
        primary, QVBorderDecoration::RoundOptions { ColorExtension::darken(container, 30), 10, 1 })
        .paint(&painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace qv
