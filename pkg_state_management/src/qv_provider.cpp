/*
 * Implements the type-independent half of a provider: holding one child, finding the nearest
 * element of a type, and tearing down in order. The derived destructor calls deleteChildWidgets()
 * and then disposeProvided(), so widgets below go while the value is still usable.
 */
#include "qv_logical_links.h"

#include <pkg_core/qv_exceptions.h>
#include <pkg_core/qv_logger.h>
#include <pkg_state_management/qv_logical_parent.h>
#include <pkg_state_management/qv_provider.h>

#include <QVBoxLayout>

#include <exception>

namespace qv {

namespace {

QWidget *emptyBox()
{
    auto *box = new QWidget;
    box->setFixedSize(0, 0);
    return box;
}

} // namespace

QVProviderElement::QVProviderElement(std::type_index type, QWidget *parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
    , m_type(type)
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    setChild(nullptr);
}

QVProviderElement::~QVProviderElement() = default;

void QVProviderElement::setChild(QWidget *child)
{
    if (child && child == m_child) {
        return;
    }
    QWidget *old = m_child;
    m_child = child ? child : emptyBox();
    m_layout->addWidget(m_child);
    if (old && old != m_child) {
        m_layout->removeWidget(old);
        delete old;
    }
}

QVProviderElement *QVProviderElement::find(const QWidget *context, std::type_index type)
{
    int logicalHops = 0;
    for (const QWidget *w = context; w;) {
        auto *element = dynamic_cast<const QVProviderElement *>(w);
        // An element still running its create() is passed over, so asking for its own type there
        // reaches the next provider above.
        if (element && element->m_providing && element->m_type == type) {
            return const_cast<QVProviderElement *>(element);
        }
        if (QWidget *parent = w->parentWidget()) {
            w = parent;
            continue;
        }
        // Only jumps over logical links count, not parent steps: 16 are followed, and needing a
        // 17th ends the search as not found.
        if (++logicalHops > detail::maxEmbeddingDepth) {
            return nullptr;
        }
        w = logicalParent(w);
    }
    return nullptr;
}

// QWidget would delete the children itself, but only after the derived provider had already
// disposed and released its value.
void QVProviderElement::deleteChildWidgets()
{
    m_child = nullptr;
    // One at a time from the top: a child's destructor may delete a sibling.
    while (QWidget *child = findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        delete child;
    }
}

void QVProviderElement::disposeProvided(QVChangeNotifier *notifier, bool &disposed)
{
    if (disposed) {
        QVLogger::get(QStringLiteral("QVProvider")).severe(QStringLiteral("Already disposed"));
        return;
    }
    // Set before dispose() runs, so an attempt that throws still counts and is not repeated.
    disposed = true;
    if (!notifier) {
        return;
    }
    try {
        notifier->dispose();
    } catch (...) {
        QVLogger::get(QStringLiteral("QVProvider")).severe(exceptionText(std::current_exception()));
    }
}

} // namespace qv
