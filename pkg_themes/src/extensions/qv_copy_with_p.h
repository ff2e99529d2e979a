#pragma once

#include <optional>

namespace qv {

// copyWith's rule for one field: a change that is set replaces the field, an unset one keeps it.
template <class T> void takeIfSet(std::optional<T> &field, const std::optional<T> &change)
{
    if (change) {
        field = change;
    }
}

} // namespace qv
