/*
 * Paints one line of text whose colour swings between two option colours until a set count is used
 * up. One animation holds the state: its value changes request repaints, onFinished() turns it
 * round at each end, and painting asks currentColor(). Size hints, elision and drawing share
 * textFont(), which reads the theme at each call, so what is measured is what is drawn.
 */
#include "qv_kit_accessible_p.h"
#include "qv_run_while_shown_p.h"

#include <pkg_themes/qv_theme_scope.h>
#include <pkg_widgets/blink_text.h>
#include <pkg_widgets/qv_tooltip.h>

#include <QPainter>
#include <QTimer>

#include <cmath>

namespace qv {

BlinkText::BlinkText(const QString &text, Options options, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_options(std::move(options))
{
    installKitAccessibility();
    m_controller = new QVariantAnimation(this);
    m_controller->setStartValue(m_options.beginColor);
    m_controller->setEndValue(m_options.endColor);
    m_controller->setDuration(m_options.halfPeriodMs);
    connect(m_controller, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(m_controller, &QAbstractAnimation::finished, this, [this] { onFinished(); });
    // Nothing in this constructor starts the animation directly. The condition turns false once
    // the stop in onFinished() has run.
    runOnlyWhileShown(this, m_controller, [this] { return !m_stopped; });
    setAccessibleName(m_text);
}

QColor BlinkText::currentColor() const
{
    if (m_controller->state() == QAbstractAnimation::Stopped && m_controller->currentTime() == 0) {
        return m_controller->direction() == QAbstractAnimation::Forward ? m_options.beginColor
                                                                        : m_options.endColor;
    }
    return m_controller->currentValue().value<QColor>();
}

void BlinkText::onFinished()
{
    if (m_stopped) {
        return;
    }
    if (m_controller->direction() == QAbstractAnimation::Forward) {
        ++m_forwardRuns;
        m_controller->setDirection(QAbstractAnimation::Backward);
        m_controller->start();
        // With blinks at 6, 6 / 2 = 3: the third forward run schedules the stop one half period
        // later, about when the backward run is back at beginColor. At 1 or less no stop is
        // scheduled and the text keeps blinking.
        if (m_options.blinks > 1 && m_forwardRuns >= m_options.blinks / 2) {
            QTimer::singleShot(m_options.halfPeriodMs, this, [this] {
                m_stopped = true;
                m_controller->stop();
            });
        }
    } else {
        m_controller->setDirection(QAbstractAnimation::Forward);
        m_controller->start();
    }
    update();
}

QFont BlinkText::textFont() const
{
    const auto theme = QVThemeScope::of(this);
    QVTextStyle style = theme->textTheme.bodyMedium.merge(m_options.style);
    return style.font(font());
}

QSize BlinkText::sizeHint() const
{
    const QFontMetricsF metrics(textFont());
    return { static_cast<int>(std::ceil(metrics.horizontalAdvance(m_text))),
        static_cast<int>(std::ceil(metrics.height())) };
}

QSize BlinkText::minimumSizeHint() const
{
    // One ellipsis wide, so that a layout may squeeze the text and shownText() then cuts it.
    const QFontMetricsF metrics(textFont());
    return { static_cast<int>(std::ceil(metrics.horizontalAdvance(QChar(0x2026)))),
        static_cast<int>(std::ceil(metrics.height())) };
}

QString BlinkText::shownText() const
{
    return QFontMetricsF(textFont()).elidedText(m_text, Qt::ElideRight, width());
}

void BlinkText::paintEvent(QPaintEvent *)
{
    const QString shown = shownText();
    if (shown != m_text && !m_tipAttached) {
        // The whole text, while it is cut, on hovering.
        m_tipAttached = true;
        // The message is a function, so it can turn empty again once the width suffices. The flag
        // keeps later repaints from attaching a second tooltip.
        QVTooltip::attach(this, [this] { return shownText() != m_text ? m_text : QString(); });
    }
    QPainter painter(this);
    painter.setFont(textFont());
    painter.setPen(currentColor());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

} // namespace qv
