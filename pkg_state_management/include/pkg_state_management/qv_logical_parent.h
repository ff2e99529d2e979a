#pragma once

class QWidget;

namespace qv {

// A widget tree embedded where its parent chain does not lead to the window's providers (the
// widget of a QGraphicsProxyWidget has no parent widget) names the widget it logically stands
// under. Provider look-ups (QVProvider::of, maybeOf, ReadContext::watch) and consumers go on
// from `host` when they reach `embeddedRoot` without a parent widget. Setting the link makes the
// consumers below `embeddedRoot` look their providers up at once; nullptr removes it. The link
// goes with either widget. Throws std::invalid_argument when `host` is `embeddedRoot` or stands
// below it, which would make a cycle. Window thread only.
void setLogicalParent(QWidget *embeddedRoot, QWidget *host);

// The logical parent set for `widget`; nullptr when there is none.
QWidget *logicalParent(const QWidget *widget);

// The widget above `widget` for look-ups: its parent widget, or its logical parent when it has
// no parent widget.
QWidget *lookUpParent(const QWidget *widget);

} // namespace qv
