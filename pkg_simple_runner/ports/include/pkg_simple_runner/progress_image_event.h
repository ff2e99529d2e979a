#pragma once

namespace qv {

// Open to applications; the runner page subscribes to it, nothing in the shell creates it.
struct ProgressImageEvent
{
    bool operator==(const ProgressImageEvent &) const = default;
};

} // namespace qv
