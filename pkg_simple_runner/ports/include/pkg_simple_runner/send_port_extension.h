#pragma once

#include <pkg_simple_runner/send_port.h>
#include <pkg_simple_runner/worker_failure.h>

#include <QString>

#include <exception>

namespace qv {

// Send helpers on the send end of a port, used by the shell for its own lines of a run and
// open to jobs. Each sends one message, except sendException. Thread-safe like SendPort::send.
struct SendPortExtension
{
    // A QVLogInfo of the text with severity error and the given bold flag.
    static void sendError(const SendPort &port, const QString &text, bool bold = false);

    // A QVLogInfo of the text with severity warning, bold.
    static void sendWarning(const SendPort &port, const QString &text);

    // A plain crumb whose content is the text.
    static void sendBreadCrumb(const SendPort &port, const QString &text);

    // An error, or an exception that can give a stack trace, goes as one ExceptionEvent; any
    // other failure as its text form, line by line, each with sendError (not bold).
    static void sendException(const SendPort &port, const WorkerFailure &failure);

    // The same for an exception object (a job's catch clause: std::current_exception()).
    static void sendException(const SendPort &port, std::exception_ptr failure);
};

} // namespace qv
