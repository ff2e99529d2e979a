/*
 * Wraps a child so that it can be switched off: the wrapper fades to half opacity and lets mouse
 * events pass through. Nested wrappers share one fade, since each asks its ancestors whether one
 * already dims. A change of state or parent is applied to the wrapper first and then sent to its
 * whole subtree as a StateChange event.
 */
#include <pkg_widgets/qv_disabled.h>

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QVBoxLayout>

namespace qv {

void QVDimming::update(QWidget *widget, bool disabled)
{
    // Without the look at the ancestors, two nested disabled wrappers would multiply to 0.5 * 0.5
    // = 0.25.
    const bool dim = disabled && QVDisabled::inheritedOpacity(widget) == 1.0;
    if (dim == m_active) {
        return;
    }
    m_active = dim;
    if (dim) {
        auto *effect = new QGraphicsOpacityEffect(widget);
        effect->setOpacity(0.5);
        widget->setGraphicsEffect(effect);
    } else {
        // The widget owns its effect, and setting null deletes it.
        widget->setGraphicsEffect(nullptr);
    }
}

const QEvent::Type QVDisabled::StateChange = static_cast<QEvent::Type>(QEvent::registerEventType());

QVDisabled::QVDisabled(bool disabled, QWidget *child, QWidget *parent)
    : QWidget(parent)
    , m_disabled(disabled)
    , m_child(child)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_child) {
        layout->addWidget(m_child);
        setSizePolicy(m_child->sizePolicy());
    }
    apply();
}

void QVDisabled::setDisabled(bool disabled)
{
    if (disabled == m_disabled) {
        return;
    }
    m_disabled = disabled;
    apply();
}

double QVDisabled::opacity() const
{
    return m_dimming.isActive() ? 0.5 : 1.0;
}

double QVDisabled::inheritedOpacity(const QWidget *widget)
{
    for (const QWidget *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        // Asks who dims, not who is disabled: a disabled wrapper inside a dimmed one is passed
        // over.
        if (const auto *wrapper = qobject_cast<const QVDisabled *>(w);
            wrapper && wrapper->m_dimming.isActive()) {
            return wrapper->opacity();
        }
    }
    return 1.0;
}

bool QVDisabled::disables(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (const auto *wrapper = qobject_cast<const QVDisabled *>(w);
            wrapper && wrapper->m_disabled) {
            return true;
        }
    }
    return false;
}

void QVDisabled::apply()
{
    // Must come before the events below, because nested wrappers read this wrapper's dimming when
    // they decide.
    m_dimming.update(this, m_disabled);
    setAttribute(Qt::WA_TransparentForMouseEvents, m_disabled);
    // Tell the subtree: nested wrappers decide again whether they dim, controls drop or take
    // back their action. Guarded: a control that rebuilds on the news may delete others of the
    // list.
    QList<QPointer<QWidget>> widgets;
    for (QWidget *w : findChildren<QWidget *>()) {
        widgets.append(w);
    }
    for (const QPointer<QWidget> &w : std::as_const(widgets)) {
        if (w) {
            QEvent event(StateChange);
            QCoreApplication::sendEvent(w, &event);
        }
    }
}

bool QVDisabled::event(QEvent *event)
{
    if (event->type() == StateChange) {
        // Not sent on: the sender has already listed all descendants.
        m_dimming.update(this, m_disabled);
        return true;
    }
    if (event->type() == QEvent::ParentChange) {
        apply();
    }
    return QWidget::event(event);
}

} // namespace qv
