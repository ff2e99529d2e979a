#pragma once

#include <pkg_simple_runner/send_port.h>

namespace qv {

// Sent by a job on the run's port: `port` is the send end of the job's own abort port. The
// window side keeps it as the run's abort port and sends an AbortEvent to it to stop the job.
struct RegisterEvent
{
    SendPort port;

    bool operator==(const RegisterEvent &) const = default;
};

} // namespace qv
