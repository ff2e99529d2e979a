#pragma once

namespace qv {

// Registers, once, how assistive technology sees the scaffold's widgets: the app bar as a tool
// bar, its divider as a separator, the scaffold as a pane.
void installScaffoldAccessibility();

} // namespace qv
