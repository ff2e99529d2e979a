#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

namespace qv {

// Where a point of `widget` shows on the screen, also when `widget` stands in a tree embedded in
// a graphics scene (the widget of a QGraphicsProxyWidget, or below it, as the application inside
// the feedback overlay). There QWidget::mapToGlobal maps through the hidden window of the
// embedded tree, not through the view that shows it; this goes up to the proxy, through the
// scene to the view's viewport and on from there (also through a view that is itself embedded).
// Pop-ups, menus and tooltips of widgets that may be embedded take their place from this.
QPoint mapToScreen(const QWidget *widget, const QPoint &local);

// A rectangle of `widget` on the screen: its corners mapped as above, so a shrunken view gives a
// smaller rectangle.
QRect mapToScreen(const QWidget *widget, const QRect &local);

// The window that shows `widget` on the screen: its own window, or for an embedded tree the
// window of the view that shows it.
QWidget *shownInWindow(const QWidget *widget);

} // namespace qv
