#pragma once

namespace qv {

// Registers, once, how the kit's self-painted controls present themselves to accessibility
// (screen readers, desktop automation): their role and their name. The buttons need nothing
// of it, being QAbstractButtons.
void installKitAccessibility();

} // namespace qv
