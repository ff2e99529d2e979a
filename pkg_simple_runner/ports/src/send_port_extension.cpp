/*
 * Turns texts and failures into the message types a port carries and hands them to SendPort::send.
 * A failure travels as one event if it can, otherwise as a series of bold or plain error lines
 * built with sendError.
 */
#include <pkg_simple_runner/port_message.h>
#include <pkg_simple_runner/send_port_extension.h>

#include <QStringList>

namespace qv {

void SendPortExtension::sendError(const SendPort &port, const QString &text, bool bold)
{
    port.send(QVLogInfo(text, ErrorSeverity::error, bold));
}

void SendPortExtension::sendWarning(const SendPort &port, const QString &text)
{
    port.send(QVLogInfo(text, ErrorSeverity::warning, true));
}

void SendPortExtension::sendBreadCrumb(const SendPort &port, const QString &text)
{
    port.send(BreadCrumbItem::plain(text));
}

void SendPortExtension::sendException(const SendPort &port, const WorkerFailure &failure)
{
    QStringList stackLines;
    // A failure that misses either condition is sent as lines of its text alone; its stack is
    // added only when sending the event throws.
    if (failure.isErrorOrException() && failure.hasStackTrace) {
        try {
            port.send(ExceptionEvent { failure });
            return;
        } catch (...) {
            // Could not be sent as an event: fall back to error lines, with the stack.
            if (!failure.stackTrace.isEmpty()) {
                stackLines = failure.stackTrace.split(QLatin1Char('\n'));
            }
        }
    }
    // Text comes before stack: two lines of each give four messages. An empty text still gives one
    // empty line.
    QStringList lines = failure.text.split(QLatin1Char('\n'));
    lines += stackLines;
    for (const QString &line : lines) {
        sendError(port, line);
    }
}

void SendPortExtension::sendException(const SendPort &port, std::exception_ptr failure)
{
    sendException(port, WorkerFailure::fromException(failure));
}

} // namespace qv
