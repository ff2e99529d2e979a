#include "embedded_accessibility_p.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace qv {

namespace {

struct Registry
{
    QHash<const QObject *, QPointer<QWidget>> hostOf; // embedded widget -> host
    QHash<const QObject *, QList<QPointer<QWidget>>> embeddedIn; // host -> embedded widgets
};

Registry &registry()
{
    static Registry r;
    return r;
}

QList<QWidget *> liveEmbedded(const QObject *host)
{
    QList<QWidget *> out;
    for (const QPointer<QWidget> &w : registry().embeddedIn.value(host)) {
        if (w) {
            out.append(w);
        }
    }
    return out;
}

// The embedded widget: its parent is the host.
class EmbeddedAccessible : public QAccessibleWidget
{
public:
    using QAccessibleWidget::QAccessibleWidget;

    QAccessibleInterface *parent() const override
    {
        if (QWidget *host = registry().hostOf.value(object())) {
            return QAccessible::queryAccessibleInterface(host);
        }
        return QAccessibleWidget::parent();
    }
};

// The host: its own children, then the embedded widgets.
class HostAccessible : public QAccessibleWidget
{
public:
    using QAccessibleWidget::QAccessibleWidget;

    int childCount() const override
    {
        return QAccessibleWidget::childCount() + int(liveEmbedded(object()).size());
    }

    QAccessibleInterface *child(int index) const override
    {
        const int own = QAccessibleWidget::childCount();
        if (index < own) {
            return QAccessibleWidget::child(index);
        }
        const QList<QWidget *> embedded = liveEmbedded(object());
        const int at = index - own;
        return at < embedded.size() ? QAccessible::queryAccessibleInterface(embedded.at(at))
                                    : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const QList<QWidget *> embedded = liveEmbedded(object());
        for (int i = 0; i < embedded.size(); ++i) {
            if (child && child->object() == embedded.at(i)) {
                return QAccessibleWidget::childCount() + i;
            }
        }
        return QAccessibleWidget::indexOfChild(child);
    }
};

QAccessibleInterface *factory(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType()) {
        return nullptr;
    }
    auto *widget = static_cast<QWidget *>(object);
    if (registry().hostOf.contains(object)) {
        return new EmbeddedAccessible(widget);
    }
    if (registry().embeddedIn.contains(object)) {
        return new HostAccessible(widget);
    }
    return nullptr;
}

} // namespace

void registerEmbeddedAccessible(QWidget *embedded, QWidget *host)
{
    static const bool installed = [] {
        QAccessible::installFactory(&factory);
        return true;
    }();
    Q_UNUSED(installed);
    Registry &r = registry();
    r.hostOf.insert(embedded, host);
    r.embeddedIn[host].append(embedded);
    QObject::connect(
        embedded, &QObject::destroyed, [embedded] { registry().hostOf.remove(embedded); });
    QObject::connect(host, &QObject::destroyed, [host] { registry().embeddedIn.remove(host); });
}

} // namespace qv
