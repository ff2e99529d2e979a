#include <pkg_themes/qv_keyboard_access.h>
#include <pkg_themes/qv_theme_scope.h>

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QFocusEvent>
#include <QFocusFrame>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>

namespace qv {

namespace {

struct AccessibleTextRow
{
    QVAccessibleText key;
    const char *english;
    const char *dutch;
};

constexpr AccessibleTextRow kAccessibleTexts[] = {
    { QVAccessibleText::darkMode, "Dark mode", "Donkere modus" },
    { QVAccessibleText::closeFeedback, "Close feedback", "Feedback sluiten" },
    { QVAccessibleText::undoStroke, "Undo last line", "Laatste lijn ongedaan maken" },
    { QVAccessibleText::clearDrawing, "Clear drawing", "Tekening wissen" },
    { QVAccessibleText::verticalScrollBar, "Vertical scroll bar", "Verticale schuifbalk" },
    { QVAccessibleText::horizontalScrollBar, "Horizontal scroll bar", "Horizontale schuifbalk" },
    { QVAccessibleText::applicationPage, "Application", "Applicatie" },
    { QVAccessibleText::feedbackControls, "Feedback tools", "Feedbackgereedschap" },
    { QVAccessibleText::languageList, "Languages", "Talen" },
};

struct PenNameRow
{
    QRgb rgb;
    const char *english;
    const char *dutch;
};

constexpr PenNameRow kPenNames[] = {
    { 0xf44336, "Red pen", "Rode pen" },
    { 0x4caf50, "Green pen", "Groene pen" },
    { 0x2196f3, "Blue pen", "Blauwe pen" },
    { 0xffeb3b, "Yellow pen", "Gele pen" },
};

bool isDutch(const QLocale &locale)
{
    return locale.language() == QLocale::Dutch;
}

// A reason for the focus that came from the keyboard or from the program, not from the mouse.
bool showsRing(Qt::FocusReason reason)
{
    return reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason
        && reason != Qt::NoFocusReason;
}

// A scroll bar without a name of its own is named by its direction, in its language.
void nameScrollBar(QScrollBar *bar)
{
    static const char kNamed[] = "qvNamedScrollBar";
    if (!bar->accessibleName().isEmpty() && !bar->property(kNamed).toBool()) {
        return;
    }
    bar->setAccessibleName(
        qvAccessibleText(bar->orientation() == Qt::Vertical ? QVAccessibleText::verticalScrollBar
                                                            : QVAccessibleText::horizontalScrollBar,
            bar->locale()));
    bar->setProperty(kNamed, true);
}

// When a dialog or pop-up goes and leaves no window active (no window manager hands the
// activation back, as under a bare X server), the window it belonged to is activated again, so
// that the keyboard goes on where it was.
// The window on screen that shows `widget`: through the graphics views of embedded widgets.
QWidget *screenWindow(QWidget *widget)
{
    QWidget *window = widget ? widget->window() : nullptr;
    for (int depth = 0; window && window->graphicsProxyWidget() && depth < 8; ++depth) {
        QGraphicsScene *scene = window->graphicsProxyWidget()->scene();
        if (!scene || scene->views().isEmpty()) {
            return nullptr;
        }
        window = scene->views().first()->window();
    }
    return window;
}

void giveBackActivation(QWidget *gone)
{
    QPointer<QWidget> owner;
    if (QWidget *parent = gone->parentWidget()) {
        owner = screenWindow(parent);
    } else if (QWindow *handle = gone->windowHandle(); handle && handle->transientParent()) {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->windowHandle() == handle->transientParent()) {
                owner = screenWindow(top);
            }
        }
    }
    QTimer::singleShot(0, qApp, [owner] {
        if (QApplication::activeWindow() || QApplication::activePopupWidget()) {
            return;
        }
        QWidget *target = owner;
        if (!target) {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (top->isVisible() && top->windowType() == Qt::Window
                    && !top->graphicsProxyWidget()) {
                    target = top;
                    break;
                }
            }
        }
        if (target && target->isVisible()) {
            target->activateWindow();
        }
    });
}

// The ring: a frame just outside the control, standing above it in the control's parent, so
// that neither the control nor its children paint over it. A QFocusFrame to Qt, which keeps
// such frames out of the accessibility tree; it follows its control itself.
class RingFrame : public QFocusFrame
{
public:
    static constexpr int kMargin = 3;

    bool forced = false; // shown for a still picture, whether or not it has the focus

    QWidget *target() const { return m_target; }

    void follow(QWidget *target)
    {
        unwatch();
        m_target = target;
        if (!target) {
            hide();
            return;
        }
        place();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != this && m_target) {
            switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::ParentChange:
            case QEvent::ZOrderChange:
                place();
                break;
            default:
                break;
            }
        }
        return false;
    }

    void paintEvent(QPaintEvent *) override
    {
        QWidget *target = m_target;
        if (!target || !(forced || target->hasFocus() || qvEffectiveFocusWidget() == target)) {
            return;
        }
        QPainter painter(this);
        qvPaintFocusRing(painter, QRectF(rect()), *QVThemeScope::of(target));
    }

private:
    void unwatch()
    {
        for (const QPointer<QWidget> &w : std::as_const(m_watched)) {
            if (w) {
                w->removeEventFilter(this);
            }
        }
        m_watched.clear();
    }

    // Stands in the nearest ancestor that has room for the ring around the control (the
    // control's own parent may hold it edge to edge), watching the chain up to there.
    void place()
    {
        QWidget *target = m_target;
        if (!target || !target->parentWidget() || !target->isVisibleTo(target->window())) {
            hide();
            return;
        }
        QWidget *host = target->parentWidget();
        QRect ring = target->geometry().adjusted(-kMargin, -kMargin, kMargin, kMargin);
        while (!host->rect().contains(ring) && !host->isWindow() && host->parentWidget()) {
            ring.translate(host->pos());
            host = host->parentWidget();
        }
        // No ancestor has room (a control edge to edge in a window of its own, such as a column
        // that a graphics view shows): the ring comes inside, where all of it can be seen.
        ring = ring.intersected(host->rect());
        if (parentWidget() != host) {
            setParent(host);
        }
        // The chain is watched anew only when it changed: this runs inside its own filter.
        QList<QPointer<QWidget>> chain;
        for (QWidget *w = target; w && w != host; w = w->parentWidget()) {
            chain.append(w);
        }
        if (chain != m_watched) {
            unwatch();
            for (const QPointer<QWidget> &w : std::as_const(chain)) {
                w->installEventFilter(this);
            }
            m_watched = chain;
        }
        setGeometry(ring);
        show();
        raise();
        update();
    }

    QPointer<QWidget> m_target;
    QList<QPointer<QWidget>> m_watched;
};

class KeyboardFocus : public QObject
{
public:
    QPointer<QWidget> ringed;
    QPointer<RingFrame> frame;

    void setRinged(QWidget *widget, bool force = false)
    {
        if (ringed != widget) {
            QObject::disconnect(m_gone);
            ringed = widget;
            if (widget) {
                m_gone = connect(widget, &QObject::destroyed, this, [this] {
                    if (frame) {
                        frame->follow(nullptr);
                    }
                });
            }
        }
        if (!widget) {
            if (frame) {
                frame->follow(nullptr);
            }
            return;
        }
        if (!frame) {
            frame = new RingFrame;
        }
        frame->forced = force;
        frame->follow(widget);
    }

    QMetaObject::Connection m_gone;
    QPointer<QWidget> m_ringedWhenLeft;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn: {
            if (!watched->isWidgetType()) {
                break;
            }
            auto *widget = static_cast<QWidget *>(watched);
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason == Qt::ActiveWindowFocusReason) {
                // A window coming back keeps the ring where it was, or gives it back to the
                // control that wore it when the window gave the keyboard away (a dialog's own
                // controls may have taken the ring meanwhile).
                if (widget == ringed && frame) {
                    frame->update();
                } else if (widget == m_ringedWhenLeft) {
                    setRinged(widget);
                }
                break;
            }
            // Within the window it left, the focus moved on: what came back would be stale.
            if (m_ringedWhenLeft && widget->window() == m_ringedWhenLeft->window()) {
                m_ringedWhenLeft = nullptr;
            }
            setRinged(
                showsRing(reason) && (widget->focusPolicy() & Qt::TabFocus) ? widget : nullptr);
            break;
        }
        case QEvent::FocusOut: {
            if (watched != ringed) {
                break;
            }
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            // The keyboard going to another window (whatever the reason Qt gives, which depends
            // on when that window became active): the ring comes back with this window.
            const QWidget *next = QApplication::focusWidget();
            if (reason == Qt::ActiveWindowFocusReason
                || (next && next->window() != ringed->window())) {
                m_ringedWhenLeft = ringed;
            }
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                setRinged(nullptr);
            }
            break;
        }
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier
                && !key->isAutoRepeat()) {
                // Our buttons press on Enter as on Space; push buttons do so themselves.
                auto *button = qobject_cast<QAbstractButton *>(watched);
                if (button && !qobject_cast<QPushButton *>(button) && button->isEnabled()
                    && button->hasFocus()) {
                    button->click();
                    return true;
                }
            }
            break;
        }
        case QEvent::Hide:
            // Only a dialog gives the activation back (a tooltip or a menu takes nothing from
            // anyone), and only when no other window of ours has it.
            if (watched->isWidgetType()) {
                auto *window = static_cast<QWidget *>(watched);
                if (window->isWindow()
                    && (window->windowType() == Qt::Dialog || window->windowType() == Qt::Sheet)
                    && (!QApplication::activeWindow() || window->isActiveWindow())) {
                    giveBackActivation(window);
                }
            }
            break;
        case QEvent::Polish:
        case QEvent::LocaleChange:
            if (auto *bar = qobject_cast<QScrollBar *>(watched)) {
                nameScrollBar(bar);
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

QPointer<KeyboardFocus> &keyboardFocusSlot()
{
    static QPointer<KeyboardFocus> instance;
    return instance;
}

void collectTabStops(QWidget *widget, QList<QWidget *> &out)
{
    if ((widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget->isEnabled()
        && !widget->focusProxy()) {
        out.append(widget);
    }
    for (QObject *child : widget->children()) {
        if (!child->isWidgetType()) {
            continue;
        }
        auto *w = static_cast<QWidget *>(child);
        if (w->isWindow() || !w->isVisible()) {
            continue;
        }
        collectTabStops(w, out);
    }
}

constexpr char kFocusTrap[] = "qvFocusTrap";

} // namespace

QString qvAccessibleText(QVAccessibleText key, const QLocale &locale)
{
    for (const AccessibleTextRow &row : kAccessibleTexts) {
        if (row.key == key) {
            return QString::fromUtf8(isDutch(locale) ? row.dutch : row.english);
        }
    }
    return {};
}

QString qvPenColorName(const QColor &color, const QLocale &locale)
{
    const QRgb rgb = color.rgb() & 0xffffff;
    for (const PenNameRow &row : kPenNames) {
        if (row.rgb == rgb) {
            return QString::fromUtf8(isDutch(locale) ? row.dutch : row.english);
        }
    }
    Q_UNUSED(locale);
    return QStringLiteral("Pen ") + color.name();
}

void qvInstallKeyboardFocus()
{
    QPointer<KeyboardFocus> &slot = keyboardFocusSlot();
    if (slot || !qApp) {
        return;
    }
    slot = new KeyboardFocus;
    slot->setParent(qApp);
    qApp->installEventFilter(slot);
}

void qvPaintFocusRing(QPainter &painter, const QRectF &rect, const QVThemeData &theme)
{
    const QColor outer =
        theme.colorScheme.onSurface.isValid() ? theme.colorScheme.onSurface : QColor(Qt::black);
    const QColor inner =
        theme.colorScheme.surface.isValid() ? theme.colorScheme.surface : QColor(Qt::white);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(outer, 2));
    painter.drawRoundedRect(rect.adjusted(1, 1, -1, -1), 5, 5);
    painter.setPen(QPen(inner, 1));
    painter.drawRoundedRect(rect.adjusted(2.5, 2.5, -2.5, -2.5), 4, 4);
    painter.restore();
}

QWidget *qvFocusRingWidget()
{
    KeyboardFocus *focus = keyboardFocusSlot().data();
    return focus && focus->frame && focus->frame->target() ? focus->ringed.data() : nullptr;
}

void qvMarkKeyboardFocus(QWidget *widget)
{
    if (KeyboardFocus *focus = keyboardFocusSlot().data()) {
        focus->setRinged(widget);
    }
}

void qvShowFocusRing(QWidget *widget)
{
    qvInstallKeyboardFocus();
    if (KeyboardFocus *focus = keyboardFocusSlot().data()) {
        focus->setRinged(widget, true);
    }
}

QWidget *qvEffectiveFocusWidget()
{
    QWidget *focus = QApplication::focusWidget();
    for (int depth = 0; focus && depth < 8; ++depth) {
        auto *view = qobject_cast<QGraphicsView *>(focus);
        if (!view || !view->scene()) {
            break;
        }
        auto *proxy = dynamic_cast<QGraphicsProxyWidget *>(view->scene()->focusItem());
        if (!proxy || !proxy->widget()) {
            break;
        }
        QWidget *inner = proxy->widget()->focusWidget();
        if (!inner) {
            return nullptr;
        }
        focus = inner;
    }
    return focus;
}

QList<QWidget *> qvTabStops(QWidget *root)
{
    QList<QWidget *> out;
    if (!root || !root->isVisible()) {
        return out;
    }
    QWidget *trap = nullptr;
    const QList<QWidget *> all = root->findChildren<QWidget *>();
    for (QWidget *w : all) {
        if (w->property(kFocusTrap).toBool() && w->isVisible()) {
            trap = w;
        }
    }
    collectTabStops(trap ? trap : root, out);
    return out;
}

void qvSetFocusTrap(QWidget *widget, bool trap)
{
    widget->setProperty(kFocusTrap, trap);
}

} // namespace qv
