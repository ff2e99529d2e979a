#include <pkg_state_management/qv_screen_position.h>
#include <pkg_themes/qv_readable_colors.h>
#include <pkg_themes/qv_theme_scope.h>
#include <pkg_widgets/qv_tooltip.h>

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace qv {

namespace {

// The window of a shown tooltip: its text in the tooltip theme's text style, on the box.
class TipWindow : public QWidget
{
public:
    TipWindow(const QString &text, const QVThemeData &theme, QWidget *parent = nullptr)
        : QWidget(parent, parent ? Qt::Widget : Qt::ToolTip | Qt::FramelessWindowHint)
        , m_text(text)
    {
        if (!parent) {
            setAttribute(Qt::WA_TranslucentBackground);
            setAttribute(Qt::WA_ShowWithoutActivating);
            setAttribute(Qt::WA_DeleteOnClose);
        }
        setObjectName(QStringLiteral("qvTooltip"));
        m_box = QVReadableColors::tooltipBox(theme);
        QVTextStyle style;
        style.fontSize = 12;
        if (theme.tooltipTheme.textStyle) {
            style = style.merge(*theme.tooltipTheme.textStyle);
        }
        m_font = style.font(font());
        m_color = QVReadableColors::tooltipText(theme);
        const QFontMetrics metrics(m_font);
        if (metrics.horizontalAdvance(m_text) <= kMostTextWidth) {
            resize(metrics.horizontalAdvance(m_text) + 24, metrics.height() + 16);
        } else {
            // A long text (a version cut in the footer) wraps, within a word if it must.
            m_flags |= Qt::TextWrapAnywhere;
            const QRect wrapped = metrics.boundingRect(
                QRect(0, 0, kMostTextWidth, 1 << 20), Qt::AlignLeft | m_flags, m_text);
            resize(wrapped.width() + 24, wrapped.height() + 16);
        }
        setAccessibleName(m_text);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), 5, 5);
        painter.fillPath(box, m_box);
        painter.setFont(m_font);
        painter.setPen(m_color);
        painter.drawText(rect().adjusted(12, 8, -12, -8), Qt::AlignCenter | m_flags, m_text);
    }

private:
    static constexpr int kMostTextWidth = 480;

    QString m_text;
    int m_flags = 0;
    QFont m_font;
    QColor m_color;
    QColor m_box;
};

QPointer<TipWindow> &currentTip()
{
    static QPointer<TipWindow> tip;
    return tip;
}

void hideTip()
{
    if (currentTip()) {
        currentTip()->close();
        currentTip().clear();
    }
}

// Watches the target: rest half a second, then show; leave, press or go away, then hide.
class TipController : public QObject
{
public:
    TipController(QWidget *target, QVTooltip::Message message)
        : QObject(target)
        , m_target(target)
        , m_message(std::move(message))
    {
        m_timer.setSingleShot(true);
        m_timer.setInterval(QVTooltip::waitMs);
        connect(&m_timer, &QTimer::timeout, this, [this] { show(); });
        target->setAttribute(Qt::WA_Hover);
        target->installEventFilter(this);
        target->setAccessibleDescription(m_message());
    }

    ~TipController() override
    {
        if (m_shown) {
            hideTip();
        }
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::HoverMove:
            // After a press the tip waits for the pointer to leave and come back: what the press
            // opened (the feedback overlay shrinks the window under a still pointer) would
            // otherwise bring it up again over itself.
            if (!m_shown && !m_pressed) {
                m_timer.start();
            }
            break;
        case QEvent::Leave:
        case QEvent::MouseButtonPress:
        case QEvent::Hide:
        case QEvent::WindowDeactivate:
            m_pressed = event->type() == QEvent::MouseButtonPress;
            m_timer.stop();
            if (m_shown) {
                hideTip();
                m_shown = false;
            }
            break;
        case QEvent::ToolTip:
            return true; // our own tooltip stands in for Qt's
        default:
            break;
        }
        return false;
    }

private:
    void show()
    {
        const QString text = m_message();
        if (text.isEmpty() || !m_target->isVisible()) {
            return;
        }
        hideTip();
        auto *tip = new TipWindow(text, *QVThemeScope::of(m_target));
        // Centred below the target, as far as the screen allows; where the user sees the
        // target, also inside a graphics scene (the shrunken application of the feedback overlay).
        const QRect target = mapToScreen(m_target, m_target->rect());
        QPoint at(target.left() + (target.width() - tip->width()) / 2,
            target.top() + target.height() + 4);
        const QWidget *shownIn = shownInWindow(m_target);
        if (const QScreen *screen = shownIn ? shownIn->screen() : m_target->screen()) {
            const QRect area = screen->availableGeometry();
            at.setX(std::clamp(
                at.x(), area.left(), std::max(area.left(), area.right() - tip->width())));
            if (at.y() + tip->height() > area.bottom()) {
                at.setY(target.top() - tip->height() - 4);
            }
        }
        tip->move(at);
        tip->show();
        currentTip() = tip;
        m_shown = true;
    }

    QWidget *m_target;
    QVTooltip::Message m_message;
    QTimer m_timer;
    bool m_shown = false;
    bool m_pressed = false; // pressed, and not left since
};

} // namespace

QWidget *QVTooltip::wrap(const Message &message, QWidget *child)
{
    const QString text = message ? message() : QString();
    if (text.isEmpty()) {
        return child;
    }
    return new QVTooltip(text, child);
}

void QVTooltip::attach(QWidget *target, const Message &message)
{
    if (!message || message().isEmpty()) {
        return;
    }
    new TipController(target, message);
}

QWidget *QVTooltip::tipBox(const QString &text, const QWidget *context, QWidget *parent)
{
    auto *box = new TipWindow(text, *QVThemeScope::of(context), parent);
    box->setFixedSize(box->size());
    return box;
}

QWidget *QVTooltip::shownTip()
{
    return currentTip().data();
}

QVTooltip::QVTooltip(const QString &message, QWidget *child, QWidget *parent)
    : QWidget(parent)
    , m_message(message)
    , m_child(child)
{
    setCursor(Qt::WhatsThisCursor);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_child) {
        layout->addWidget(m_child);
        setSizePolicy(m_child->sizePolicy());
    }
    const QString text = m_message;
    new TipController(this, [text] { return text; });
}

} // namespace qv
