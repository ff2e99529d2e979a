#pragma once

#include <pkg_simple_runner/send_port.h>
#include <pkg_simple_runner/worker_failure.h>

// The events of the shell, one struct each: what travels on a run's port between the job and
// the window side, and what the window side fires on its event bus.
namespace qv {

// Sent by the window side on a job's registered abort port: a request to stop. Sent back by
// the job on the run's port: the acknowledgement that ends the window's aborting state.
struct AbortEvent
{
    bool operator==(const AbortEvent &) const = default;
};

// A run starts: the runner page raises its busy flag. Fired on the event bus.
struct BusyEvent
{
    bool operator==(const BusyEvent &) const = default;
};

// Empties the log store and the crumb row and ends the aborting state. Fired on the event
// bus by the run panel, or sent by a job on the run's port.
struct ClearEvent
{
    bool operator==(const ClearEvent &) const = default;
};

// Carries a failure of a run to the window side: sent by sendException on the run's port and
// passed on to the event bus, where the run panel reports it.
struct ExceptionEvent
{
    WorkerFailure exception;

    bool operator==(const ExceptionEvent &) const = default;
};

// Handled exactly like ClearEvent; nothing in the shell fires it, applications may.
struct FormClearEvent
{
    bool operator==(const FormClearEvent &) const = default;
};

// Open to applications; nothing in the shell creates it.
struct FormErrorEvent
{
    bool operator==(const FormErrorEvent &) const = default;
};

// Open to applications; nothing in the shell creates it.
struct FormInfoEvent
{
    bool operator==(const FormInfoEvent &) const = default;
};

// Open to applications; nothing in the shell creates it.
struct ForwardToEvent
{
    bool operator==(const ForwardToEvent &) const = default;
};

// Open to applications; the runner page subscribes to it, nothing in the shell creates it.
struct ProgressEvent
{
    bool operator==(const ProgressEvent &) const = default;
};

// Open to applications; the runner page subscribes to it, nothing in the shell creates it.
struct ProgressImageEvent
{
    bool operator==(const ProgressImageEvent &) const = default;
};

// A run ended (completed or failed): the busy flag drops. Fired on the event bus.
struct ReadyEvent
{
    bool operator==(const ReadyEvent &) const = default;
};

// Sent by a job on the run's port: `port` is the send end of the job's own abort port. The
// window side keeps it as the run's abort port and sends an AbortEvent to it to stop the job.
struct RegisterEvent
{
    SendPort port;

    bool operator==(const RegisterEvent &) const = default;
};

} // namespace qv
