#pragma once

namespace qv {

// Handled exactly like ClearEvent; nothing in the shell fires it, applications may.
struct FormClearEvent
{
    bool operator==(const FormClearEvent &) const = default;
};

} // namespace qv
