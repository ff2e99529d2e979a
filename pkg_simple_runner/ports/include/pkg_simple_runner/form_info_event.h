#pragma once

namespace qv {

// Open to applications; nothing in the shell creates it.
struct FormInfoEvent
{
    bool operator==(const FormInfoEvent &) const = default;
};

} // namespace qv
