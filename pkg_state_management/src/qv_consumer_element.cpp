#include "qv_logical_links.h"

#include <pkg_core/qv_microtask_application.h>
#include <pkg_core/qv_microtask_queue.h>
#include <pkg_state_management/qv_consumer_element.h>
#include <pkg_state_management/wrappers/qv_future_wrapper.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QVBoxLayout>

#include <vector>

namespace qv {

namespace {

// Sees every widget that is given another parent (an application-wide filter, so one object for
// all consumers) and lets the consumers below it look up again.
class ChainWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ParentChange && watched->isWidgetType()) {
            detail::lookUpAgainBelow(static_cast<QWidget *>(watched));
        }
        return false;
    }
};

void ensureChainWatcher()
{
    static QPointer<ChainWatcher> watcher;
    auto *app = QCoreApplication::instance();
    if (!watcher && app) {
        watcher = new ChainWatcher(app);
        app->installEventFilter(watcher);
    }
}

void collectConsumers(QObject *object, std::vector<QPointer<QVConsumerElement>> &found)
{
    if (auto *element = dynamic_cast<QVConsumerElement *>(object)) {
        found.emplace_back(element);
    }
    for (QObject *child : object->children()) {
        if (child->isWidgetType()) {
            collectConsumers(child, found);
        }
    }
}

} // namespace

namespace detail {

void lookUpAgainBelow(QWidget *root, int embeddingDepth)
{
    // Collected first: a first build adds widgets while the walk would still be going.
    std::vector<QPointer<QVConsumerElement>> found;
    collectConsumers(root, found);
    for (const auto &element : found) {
        if (element) {
            element->chainChanged(false);
        }
    }
    if (embeddingDepth < maxEmbeddingDepth) {
        for (QWidget *embedded : embeddedRootsBelow(root)) {
            lookUpAgainBelow(embedded, embeddingDepth + 1);
        }
    }
}

} // namespace detail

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
    ensureChainWatcher();
    if (!providersFound()) {
        m_providerMissing = true;
        return;
    }
    updateDependencies();
    rebuildNow();
}

void QVConsumerElement::chainChanged(bool shown)
{
    if (!m_self || m_changeCount < 0) {
        return;
    }
    // Called from event handlers: failures go to the uncaught-exception hook, never into Qt.
    try {
        if (!providersFound()) {
            m_providerMissing = true;
            if (shown) {
                updateDependencies(); // throws "Provider not found: <type>"
            }
            return;
        }
        m_providerMissing = false;
        const bool changed = updateDependencies();
        if (m_buildCount == 0) {
            rebuildNow();
        } else if (changed) {
            requestRebuild();
        }
    } catch (...) {
        reportUncaughtException(std::current_exception());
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
    // The chain may have gained its providers without a widget being moved (rare); the first
    // polish and every show while unbuilt look again, and a show without them fails.
    if (event->type() == QEvent::Polish && m_buildCount == 0) {
        chainChanged(false);
    } else if (event->type() == QEvent::Show && (m_buildCount == 0 || m_providerMissing)) {
        chainChanged(true);
    }
    return handled;
}

} // namespace qv
