#pragma once

namespace qv {

// Open to applications; nothing in the shell creates it.
struct ForwardToEvent
{
    bool operator==(const ForwardToEvent &) const = default;
};

} // namespace qv
