#include <pkg_widgets/qv_custom_scroll_behavior.h>

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QScroller>

namespace qv {

namespace {

const char *const kApplied = "qvDragScroll";

class PolishWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Polish) {
            if (auto *area = qobject_cast<QAbstractScrollArea *>(watched)) {
                QVCustomScrollBehavior::apply(area);
            }
        }
        return false;
    }
};

} // namespace

void QVCustomScrollBehavior::apply(QAbstractScrollArea *area)
{
    if (!area || isApplied(area)) {
        return;
    }
    QScroller::grabGesture(area->viewport(), QScroller::LeftMouseButtonGesture);
    area->setProperty(kApplied, true);
}

bool QVCustomScrollBehavior::isApplied(const QAbstractScrollArea *area)
{
    return area && area->property(kApplied).toBool();
}

void QVCustomScrollBehavior::install()
{
    static PolishWatcher *watcher = nullptr;
    if (watcher || !QCoreApplication::instance()) {
        return;
    }
    watcher = new PolishWatcher(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watcher);
}

} // namespace qv
