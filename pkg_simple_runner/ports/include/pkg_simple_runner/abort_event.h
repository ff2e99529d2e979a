#pragma once

namespace qv {

// Sent by the window side on a job's registered abort port: a request to stop. Sent back by
// the job on the run's port: the acknowledgement that ends the window's aborting state.
struct AbortEvent
{
    bool operator==(const AbortEvent &) const = default;
};

} // namespace qv
