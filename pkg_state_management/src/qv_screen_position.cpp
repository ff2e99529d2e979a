#include <pkg_state_management/qv_screen_position.h>

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QWidget>

namespace qv {

namespace {

// Embedded trees inside embedded trees end somewhere: this many levels at most.
constexpr int kMaxEmbedding = 16;

// The view that shows `proxy`: the first one whose viewport is visible, else the first one.
QGraphicsView *viewOf(const QGraphicsProxyWidget *proxy)
{
    const QGraphicsScene *scene = proxy->scene();
    if (!scene) {
        return nullptr;
    }
    const QList<QGraphicsView *> views = scene->views();
    for (QGraphicsView *view : views) {
        if (view->viewport() && view->viewport()->isVisible()) {
            return view;
        }
    }
    return views.isEmpty() ? nullptr : views.first();
}

// One step up: the point of `widget` in the viewport of the view that shows its embedded tree,
// or nullptr when `widget`'s window is not embedded (then `point` is in that window).
const QWidget *stepOut(const QWidget *widget, QPointF &point)
{
    const QWidget *top = widget->window();
    point = widget->mapTo(top, point);
    const QGraphicsProxyWidget *proxy = top->graphicsProxyWidget();
    QGraphicsView *view = proxy ? viewOf(proxy) : nullptr;
    if (!view) {
        return nullptr;
    }
    point = view->viewportTransform().map(proxy->mapToScene(point));
    return view->viewport();
}

QPointF screenPoint(const QWidget *widget, QPointF point)
{
    if (!widget) {
        return point;
    }
    for (int level = 0; level < kMaxEmbedding; ++level) {
        const QWidget *outer = stepOut(widget, point);
        if (!outer) {
            return widget->window()->mapToGlobal(point);
        }
        widget = outer;
    }
    return widget->mapToGlobal(point);
}

} // namespace

QPoint mapToScreen(const QWidget *widget, const QPoint &local)
{
    return screenPoint(widget, QPointF(local)).toPoint();
}

QRect mapToScreen(const QWidget *widget, const QRect &local)
{
    const QPointF topLeft = screenPoint(widget, QPointF(local.topLeft()));
    const QPointF bottomRight =
        screenPoint(widget, QPointF(local.topLeft()) + QPointF(local.width(), local.height()));
    return QRectF(topLeft, bottomRight).toAlignedRect();
}

QWidget *shownInWindow(const QWidget *widget)
{
    if (!widget) {
        return nullptr;
    }
    const QWidget *current = widget;
    for (int level = 0; level < kMaxEmbedding; ++level) {
        QPointF ignored;
        const QWidget *outer = stepOut(current, ignored);
        if (!outer) {
            break;
        }
        current = outer;
    }
    return current->window();
}

} // namespace qv
