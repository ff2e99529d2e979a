#pragma once

namespace qv {

// Empties the log store and the crumb row and ends the aborting state. Fired on the event
// bus by the run panel, or sent by a job on the run's port.
struct ClearEvent
{
    bool operator==(const ClearEvent &) const = default;
};

} // namespace qv
