#include "embedded_accessibility_p.h"

#include <pkg_themes/qv_keyboard_access.h>

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>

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
        if (w && !w->isHidden()) {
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

// The host (the graphics view): the embedded widgets are its only children; its viewport and
// the frames of its scroll bars, which it never shows, are left out. It takes the focus for
// the page it shows, so it carries the page's name.
class HostAccessible : public QAccessibleWidget
{
public:
    explicit HostAccessible(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::Client)
    { }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QList<QWidget *> embedded = liveEmbedded(object());
            const QLocale locale =
                embedded.isEmpty() ? widget()->locale() : embedded.first()->locale();
            return qvAccessibleText(QVAccessibleText::applicationPage, locale);
        }
        return QAccessibleWidget::text(t);
    }

    int childCount() const override { return int(liveEmbedded(object()).size()); }

    QAccessibleInterface *child(int index) const override
    {
        const QList<QWidget *> embedded = liveEmbedded(object());
        return index >= 0 && index < embedded.size()
            ? QAccessible::queryAccessibleInterface(embedded.at(index))
            : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child ? int(liveEmbedded(object()).indexOf(child->object())) : -1;
    }
};

// The application: its windows, less the widgets embedded in a graphics view. Those are windows
// only to Qt (a widget in a scene has no parent widget); they are reached below the view that
// shows them, and listing them here too would show the whole page twice.
class ApplicationAccessible : public QAccessibleApplication
{
public:
    int childCount() const override { return int(windows().size()); }

    QAccessibleInterface *child(int index) const override
    {
        const QObjectList list = windows();
        return index >= 0 && index < list.size()
            ? QAccessible::queryAccessibleInterface(list.at(index))
            : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child ? int(windows().indexOf(child->object())) : -1;
    }

private:
    static QObjectList windows()
    {
        QObjectList list;
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            if (window->type() == Qt::Popup || window->type() == Qt::Desktop) {
                continue;
            }
            QAccessibleInterface *root = window->accessibleRoot();
            QObject *object = root ? root->object() : nullptr;
            if (object && !registry().hostOf.contains(object) && !list.contains(object)) {
                list.append(object);
            }
        }
        return list;
    }
};

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (object && object == qApp && className == QLatin1String("QApplication")) {
        return new ApplicationAccessible;
    }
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
        // An interface of the application made before the factory came would go on listing
        // the embedded widgets: the next question makes the factory's.
        QAccessibleInterface *app = QAccessible::queryAccessibleInterface(qApp);
        if (app && !dynamic_cast<ApplicationAccessible *>(app)) {
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(app));
        }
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
