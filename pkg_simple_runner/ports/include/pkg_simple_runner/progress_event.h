#pragma once

namespace qv {

// Open to applications; the runner page subscribes to it, nothing in the shell creates it.
struct ProgressEvent
{
    bool operator==(const ProgressEvent &) const = default;
};

} // namespace qv
