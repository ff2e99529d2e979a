#include <pkg_core/qv_microtask_queue.h>
#include <pkg_state_management/qv_consumer_element.h>
#include <pkg_state_management/wrappers/qv_future_wrapper.h>

#include <QEvent>
#include <QVBoxLayout>

namespace qv {

QVConsumerElement::QVConsumerElement(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
    , m_self(std::make_shared<QVConsumerElement *>(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_rebuildNotifier.addListener([this] { requestRebuild(); });
}

QVConsumerElement::~QVConsumerElement()
{
    m_self.reset();
    m_rebuildNotifier.dispose();
}

void QVConsumerElement::initialise()
{
    m_changeCount = 0;
    if (parentWidget()) {
        updateDependencies();
        rebuildNow();
    }
}

void QVConsumerElement::countChange()
{
    ++m_changeCount;
    scheduleUpdate();
}

void QVConsumerElement::scheduleUpdate()
{
    const int count = m_changeCount;
    futureWrapper([weak = std::weak_ptr<QVConsumerElement *>(m_self), count] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        QVConsumerElement *element = *self;
        if (element->m_rebuildNotifier.value() != count) {
            element->m_rebuildNotifier.setValue(count);
        }
    });
}

void QVConsumerElement::requestRebuild()
{
    if (m_rebuildScheduled) {
        return;
    }
    m_rebuildScheduled = true;
    MicrotaskQueue::current().post([weak = std::weak_ptr<QVConsumerElement *>(m_self)] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        QVConsumerElement *element = *self;
        element->m_rebuildScheduled = false;
        element->rebuildNow();
    });
}

void QVConsumerElement::rebuildNow()
{
    // Making widgets sends events, and a microtask may run inside one of them; a rebuild asked
    // for meanwhile follows this one instead of nesting in it.
    if (m_building) {
        m_rebuildAgain = true;
        return;
    }
    m_building = true;
    QWidget *next = nullptr;
    try {
        next = build();
    } catch (...) {
        m_building = false;
        throw;
    }
    m_building = false;
    ++m_buildCount;
    QWidget *old = m_child;
    m_child = next;
    if (next) {
        m_layout->addWidget(next);
    }
    if (m_rebuildAgain) {
        m_rebuildAgain = false;
        requestRebuild();
    }
    if (!old) {
        return;
    }
    m_layout->removeWidget(old);
    old->hide();
    // A handler of the old child may still be on the stack (a click that notified the model and
    // then opened a dialog): it stays, hidden, until control is back in the outermost loop.
    MicrotaskQueue::current().retire(old);
}

void QVConsumerElement::teardown()
{
    m_self.reset();
    QWidget *child = m_child;
    m_child = nullptr;
    delete child;
}

bool QVConsumerElement::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ParentChange && m_self && m_changeCount >= 0 && parentWidget()) {
        const bool changed = updateDependencies();
        if (m_buildCount == 0) {
            rebuildNow();
        } else if (changed) {
            requestRebuild();
        }
    }
    return handled;
}

} // namespace qv
