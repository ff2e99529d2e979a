#include "qv_kit_accessible_p.h"

#include <pkg_widgets/blink_text.h>
#include <pkg_widgets/qv_text.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QKeyEvent>

namespace qv {

namespace {

// A self-painted control with a fixed role; its name is its accessible name (its text).
class KitAccessible : public QAccessibleWidget
{
public:
    KitAccessible(QWidget *widget, QAccessible::Role role)
        : QAccessibleWidget(widget, role)
    { }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            return widget()->accessibleName();
        }
        return QAccessibleWidget::text(t);
    }

    // A control that takes the focus from Tab (the file field) is pressed as Space presses it.
    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if ((widget()->focusPolicy() & Qt::TabFocus) && widget()->isEnabled()) {
            names.prepend(pressAction());
        }
        return names;
    }

    void doAction(const QString &name) override
    {
        if (name == pressAction() && (widget()->focusPolicy() & Qt::TabFocus)
            && widget()->isEnabled()) {
            // Posted, not sent: the press opens the file dialog, whose event loop would
            // otherwise hold the screen reader's call until the dialog closes.
            QCoreApplication::postEvent(widget(),
                new QKeyEvent(
                    QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" ")));
            return;
        }
        QAccessibleWidget::doAction(name);
    }
};

QAccessibleInterface *kitFactory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType()) {
        return nullptr;
    }

    static const struct
    {
        const char *className;
        QAccessible::Role role;
    } roles[] = {
        { "qv::QVText", QAccessible::StaticText },
        { "qv::BlinkText", QAccessible::StaticText },
        { "qv::QVColorSwatch", QAccessible::Graphic },
        { "qv::QVSpinner", QAccessible::Animation },
        { "qv::QVTetrisAnimation", QAccessible::Animation },
        { "qv::QVBorderContainer", QAccessible::Grouping },
    };

    for (const auto &entry : roles) {
        if (className == QLatin1String(entry.className)) {
            return new KitAccessible(static_cast<QWidget *>(object), entry.role);
        }
    }
    return nullptr;
}

} // namespace

void installKitAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(kitFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace qv
