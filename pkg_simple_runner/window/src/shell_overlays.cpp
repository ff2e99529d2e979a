#include <pkg_core/qv_string_extension.h>
#include <pkg_simple_runner/shell_overlays.h>
#include <pkg_state_management/qv_logical_parent.h>
#include <pkg_themes/qv_keyboard_access.h>
#include <pkg_themes/qv_theme_scope.h>

#include <QApplication>
#include <QEvent>
#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace qv {

namespace {

// The area of the outermost window above `context`, following logical parents out of an
// embedded tree (the application inside the feedback overlay).
template <class Area> Area *findArea(const QWidget *context)
{
    const QWidget *top = nullptr;
    for (const QWidget *w = context; w; w = lookUpParent(w)) {
        top = w;
    }
    return top ? top->findChild<Area *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// Where the control with the keyboard focus lies in `window`, followed through the graphics
// views that show the application (the feedback overlay shows it shrunk in one); an empty
// rectangle when the focus is elsewhere.
QRect focusRectIn(QWidget *window)
{
    QWidget *at = qvEffectiveFocusWidget();
    if (!at) {
        return {};
    }
    QPolygonF area(QRectF(QPointF(0, 0), QSizeF(at->size())));
    for (int depth = 0; depth < 8; ++depth) {
        if (at == window || window->isAncestorOf(at)) {
            return area.translated(at->mapTo(window, QPoint(0, 0))).boundingRect().toAlignedRect();
        }
        QWidget *top = at->window();
        QGraphicsProxyWidget *proxy = top->graphicsProxyWidget();
        if (!proxy || !proxy->scene() || proxy->scene()->views().isEmpty()) {
            return {};
        }
        QGraphicsView *view = proxy->scene()->views().constFirst();
        area = proxy->mapToScene(area.translated(at->mapTo(top, QPoint(0, 0))));
        area = QPolygonF(view->mapFromScene(area));
        at = view->viewport();
    }
    return {};
}

} // namespace

NoticeArea::NoticeArea(QWidget *window, QVTimerSource *timers)
    : QWidget(window)
    , m_timers(timers ? timers : &QVTimerSource::system())
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    m_label = new QLabel(this);
    // Notices carry exception messages, and those carry cells and file names: never markup.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    layout->addWidget(m_label);
    window->installEventFilter(this);
    if (auto *application = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        connect(application, &QApplication::focusChanged, this, [this] { followFocus(); });
    }
    hide();
}

NoticeArea *NoticeArea::of(const QWidget *context)
{
    return findArea<NoticeArea>(context);
}

void NoticeArea::show(const QString &text, int seconds, std::optional<QColor> background)
{
    // A notice is read at a glance: a message of a megabyte is cut before the label lays it out.
    m_waiting.push_back(Notice { readableText(text), seconds, background });
    if (!m_current) {
        showNext();
    }
}

void NoticeArea::clear()
{
    m_waiting.clear();
    m_current.reset();
    if (m_timer) {
        m_timer->cancel();
    }
    followFocus();
}

QString NoticeArea::currentText() const
{
    return m_current ? m_current->text : QString();
}

void NoticeArea::showNext()
{
    if (m_waiting.empty()) {
        followFocus();
        return;
    }
    m_current = m_waiting.front();
    m_waiting.pop_front();
    m_label->setText(m_current->text);
    applyTheme();
    if (m_timer) {
        m_timer->cancel();
    }
    QPointer<NoticeArea> self = this;
    m_timer = m_timers->start(m_current->seconds * 1000, [self] {
        if (self) {
            self->m_current.reset();
            self->showNext();
        }
    });
    place();
    followFocus();
    raise();
    update();
}

void NoticeArea::followTheme(QVThemeScope *scope)
{
    if (m_scope) {
        disconnect(m_scope, nullptr, this, nullptr);
    }
    m_scope = scope;
    if (scope) {
        connect(scope, &QVThemeScope::themeChanged, this, [this] { applyTheme(); });
    }
    applyTheme();
}

void NoticeArea::applyTheme()
{
    if (!m_current) {
        return;
    }
    const auto worn = QVThemeScope::of(m_scope ? static_cast<QWidget *>(m_scope.data()) : this);
    const QVTextStyle style = worn->snackBarTheme.contentTextStyle.value_or(QVTextStyle {});
    m_background = m_current->background.value_or(
        worn->snackBarTheme.backgroundColor.value_or(worn->colorScheme.inverseSurface));
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText,
        m_current->background ? QColor(Qt::white)
                              : style.color.value_or(worn->colorScheme.onInverseSurface));
    m_label->setPalette(palette);
    m_label->setFont(style.font(font()));
    place();
    update();
}

void NoticeArea::followFocus()
{
    QWidget *window = parentWidget();
    bool covers = false;
    if (m_current && window) {
        const QRect focus = focusRectIn(window);
        covers = focus.isValid() && focus.intersects(geometry());
    }
    setVisible(m_current && !covers);
    // Every control's focus is watched only while there is a notice to move aside.
    if (m_current && !m_watchingFocus) {
        QCoreApplication::instance()->installEventFilter(this);
        m_watchingFocus = true;
    } else if (!m_current && m_watchingFocus) {
        QCoreApplication::instance()->removeEventFilter(this);
        m_watchingFocus = false;
    }
}

void NoticeArea::place()
{
    QWidget *window = parentWidget();
    if (!window) {
        return;
    }
    const int width = window->width();
    const int height = m_label->heightForWidth(width - 32) + 28;
    setGeometry(0, window->height() - height, width, height);
}

bool NoticeArea::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && m_current) {
        place();
        followFocus();
    } else if (event->type() == QEvent::FocusIn && m_current) {
        // Also the focus moving between the controls that a graphics view embeds, where the
        // application's focus widget stays the view.
        followFocus();
    }
    return QWidget::eventFilter(watched, event);
}

void NoticeArea::paintEvent(QPaintEvent *)
{
    if (!m_current) {
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
}

ToastArea::ToastArea(QWidget *window)
    : QWidget(window)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QVBoxLayout(this);
    m_label = new QLabel(this);
    // A failure toast shows the run's exception message: plain text, like the log.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    layout->addWidget(m_label);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    // Its time is up: it fades out as it faded in, then goes.
    connect(m_timer, &QTimer::timeout, this, [this] { animate(1.0, 0.0, true); });
    window->installEventFilter(this);
    hide();
}

ToastArea *ToastArea::of(const QWidget *context)
{
    return findArea<ToastArea>(context);
}

QString ToastArea::currentText() const
{
    return isVisible() ? m_label->text() : QString();
}

void ToastArea::showFailure(const QString &text)
{
    QFont font = m_label->font();
    font.setPixelSize(15);
    font.setWeight(QFont::Normal);
    m_label->setFont(font);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    showToast(text, QColor(0xDC, 0x35, 0x45), 5, 10);
}

void ToastArea::showText(const QString &text)
{
    m_label->setFont(QFont());
    m_label->setAlignment(Qt::AlignCenter);
    QColor black(Qt::black);
    black.setAlphaF(0.87f);
    showToast(text, black, 10, 10);
}

void ToastArea::showToast(const QString &text, QColor background, double radius, int padding)
{
    m_background = background;
    m_radius = radius;
    layout()->setContentsMargins(padding, padding, padding, padding);
    // The log keeps the whole message; the toast shows as much of it as can be read.
    m_label->setText(readableText(text));
    m_progress = 0;
    place();
    QWidget::show();
    raise();
    // Rises 20 pixels into place while it fades in from 20 % opacity.
    animate(0.0, 1.0, false);
    m_timer->start(kDisplayMs + 250);
}

void ToastArea::animate(double from, double to, bool leaving)
{
    if (m_animation) {
        // A toast that replaces one on its way out must not be hidden by that one's end.
        m_animation->disconnect(this);
        m_animation->stop();
        delete m_animation;
    }
    m_leaving = leaving;
    m_progress = from;
    applyOpacity();
    auto *animation = new QVariantAnimation(this);
    m_animation = animation;
    animation->setDuration(250);
    animation->setStartValue(from);
    animation->setEndValue(to);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toDouble();
        if (!m_leaving) {
            place();
        }
        applyOpacity();
    });
    if (leaving) {
        connect(animation, &QVariantAnimation::finished, this, [this] {
            m_leaving = false;
            m_progress = 1;
            m_label->clear();
            hide();
        });
    }
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

double ToastArea::opacity() const
{
    return m_leaving ? m_progress : std::min(1.0, 0.2 + m_progress);
}

void ToastArea::applyOpacity()
{
    // The text fades with its box.
    QPalette palette = m_label->palette();
    QColor text(Qt::white);
    text.setAlphaF(float(opacity()));
    palette.setColor(QPalette::WindowText, text);
    m_label->setPalette(palette);
    update();
}

void ToastArea::place()
{
    QWidget *window = parentWidget();
    if (!window) {
        return;
    }
    const int margin = 50;
    const int width = std::min(window->width() - 2 * margin, 600);
    const int height = m_label->heightForWidth(width - 20) + 20;
    const int shift = int((1.0 - m_progress) * 20);
    setGeometry(
        (window->width() - width) / 2, (window->height() - height) / 2 + shift, width, height);
}

bool ToastArea::eventFilter(QObject *watched, QEvent *event)
{
    // Also while the window is not shown yet: a toast shown before it would keep a size made for
    // no window at all.
    if (watched == parentWidget() && event->type() == QEvent::Resize && !isHidden()) {
        place();
    }
    return QWidget::eventFilter(watched, event);
}

void ToastArea::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity());
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.fillPath(path, m_background);
}

} // namespace qv
