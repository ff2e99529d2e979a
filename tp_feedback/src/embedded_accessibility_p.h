#pragma once

class QWidget;

namespace qv {

// Widgets embedded in a graphics scene have no parent widget, so screen readers would find them
// as windows of their own instead of inside the window that shows them. Registering one makes
// it a child of `host` (the graphics view) in the accessibility tree and `host` its parent.
// The registration goes with either widget.
void registerEmbeddedAccessible(QWidget *embedded, QWidget *host);

} // namespace qv
