/*
 * Gives the scaffold's widgets their accessibility roles through one factory registered with Qt.
 */
#include "qv_scaffold_accessibility_p.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace qv {

namespace {

QAccessibleInterface *scaffoldAccessible(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType()) {
        return nullptr;
    }
    auto *widget = static_cast<QWidget *>(object);
    // The names are the meta-object's, with the namespace. Renaming a class without changing its
    // string here still compiles but loses the role.
    if (className == QLatin1String("qv::QVAppBar")) {
        return new QAccessibleWidget(widget, QAccessible::ToolBar);
    }
    if (className == QLatin1String("qv::QVAppBarActionsDivider")) {
        return new QAccessibleWidget(widget, QAccessible::Separator);
    }
    if (className == QLatin1String("qv::QVScaffold")) {
        return new QAccessibleWidget(widget, QAccessible::Pane);
    }
    // A null answer lets Qt try its other factories.
    return nullptr;
}

} // namespace

void installScaffoldAccessibility()
{
    // Every widget constructor here may call this; the static's initialiser runs once, and the
    // comma expression gives it a value.
    static const bool installed = (QAccessible::installFactory(scaffoldAccessible), true);
    Q_UNUSED(installed);
}

} // namespace qv
