#pragma once

#include <pkg_simple_runner/worker_failure.h>

namespace qv {

// Carries a failure of a run to the window side: sent by sendException on the run's port and
// passed on to the event bus, where the run panel reports it.
struct ExceptionEvent
{
    WorkerFailure exception;

    bool operator==(const ExceptionEvent &) const = default;
};

} // namespace qv
