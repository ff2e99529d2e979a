#include <pkg_widgets/qv_custom_scroll_behavior.h>

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QApplication>
#include <QEvent>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollPrepareEvent>
#include <QScroller>
#include <QTextEdit>

namespace qv {

namespace {

const char *const kApplied = "qvDragScroll";

bool selectsOrEditsText(Qt::TextInteractionFlags flags)
{
    return flags & (Qt::TextSelectableByMouse | Qt::TextEditable);
}

// Whether a left-button drag anywhere in `area` already means something to it: drawing or
// handing the mouse to the items of a scene, selecting text, moving rows or selecting several.
bool areaTakesTheDrag(const QAbstractScrollArea *area)
{
    if (auto *view = qobject_cast<const QGraphicsView *>(area)) {
        return view->isInteractive() || view->dragMode() != QGraphicsView::NoDrag;
    }
    if (auto *edit = qobject_cast<const QTextEdit *>(area)) {
        return selectsOrEditsText(edit->textInteractionFlags());
    }
    if (auto *edit = qobject_cast<const QPlainTextEdit *>(area)) {
        return selectsOrEditsText(edit->textInteractionFlags());
    }
    if (auto *view = qobject_cast<const QAbstractItemView *>(area)) {
        if (view->dragEnabled() || view->dragDropMode() != QAbstractItemView::NoDragDrop) {
            return true;
        }
        switch (view->selectionMode()) {
        case QAbstractItemView::MultiSelection:
        case QAbstractItemView::ExtendedSelection:
        case QAbstractItemView::ContiguousSelection:
            return true;
        default:
            return false;
        }
    }
    return false;
}

// Whether a left-button drag that starts on `widget`, inside a scrolled area, belongs to it.
bool controlTakesTheDrag(const QWidget *widget)
{
    if (auto *label = qobject_cast<const QLabel *>(widget)) {
        return label->textInteractionFlags() & Qt::TextSelectableByMouse;
    }
    // Text fields select, sliders move, a nested scroll area decides for itself.
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSlider *>(widget)
        || qobject_cast<const QAbstractScrollArea *>(widget);
}

bool dragIsTaken(QAbstractScrollArea *area, QPoint at)
{
    if (areaTakesTheDrag(area)) {
        return true;
    }
    QWidget *viewport = area->viewport();
    for (QWidget *w = viewport->childAt(at); w && w != viewport; w = w->parentWidget()) {
        if (controlTakesTheDrag(w)) {
            return true;
        }
    }
    return false;
}

// The scroller asks the viewport before every drag whether it may scroll; the answer is no
// where the drag already means something to the control under the pointer.
class DragGuard : public QObject
{
public:
    explicit DragGuard(QAbstractScrollArea *area)
        : QObject(area)
        , m_area(area)
    { }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::ScrollPrepare) {
            return false;
        }
        auto *prepare = static_cast<QScrollPrepareEvent *>(event);
        if (dragIsTaken(m_area, prepare->startPos().toPoint())) {
            prepare->ignore();
            return true;
        }
        return false;
    }

private:
    QAbstractScrollArea *m_area;
};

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
    if (!area || isApplied(area) || areaTakesTheDrag(area)) {
        return;
    }
    area->viewport()->installEventFilter(new DragGuard(area));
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
    if (watcher || !qApp) {
        return;
    }
    watcher = new PolishWatcher(qApp);
    qApp->installEventFilter(watcher);
    // Areas polished before the install get it too.
    for (QWidget *widget : QApplication::allWidgets()) {
        if (widget->testAttribute(Qt::WA_WState_Polished)) {
            if (auto *area = qobject_cast<QAbstractScrollArea *>(widget)) {
                apply(area);
            }
        }
    }
}

} // namespace qv
