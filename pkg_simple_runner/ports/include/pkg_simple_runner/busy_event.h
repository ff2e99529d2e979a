#pragma once

namespace qv {

// A run starts: the runner page raises its busy flag. Fired on the event bus.
struct BusyEvent
{
    bool operator==(const BusyEvent &) const = default;
};

} // namespace qv
