/*
 * Plays the worker's side in the runner tests: testParameters() turns a form into job parameters,
 * and testJob() then acts out a scenario picked by the file name, reporting through the send port
 * or throwing. A semaphore shared by the whole process links releaseHold() to a job blocked in the
 * "hold" scenario.
 */
#include "runner_test_jobs.h"

#include <pkg_core/qv_exceptions.h>
#include <pkg_simple_runner/port_message.h>
#include <pkg_simple_runner/receive_port.h>
#include <pkg_simple_runner/send_port_extension.h>

#include <QFileInfo>
#include <QThread>

#include <semaphore>
#include <stdexcept>

namespace qv::test {

namespace {

// It starts at 0, so acquire() blocks until a release. Permits persist between tests: a surplus
// release would let the next "hold" job straight through.
std::counting_semaphore<16> &holdSemaphore()
{
    static std::counting_semaphore<16> semaphore(0);
    return semaphore;
}

} // namespace

void releaseHold()
{
    // A release that comes before the job reaches acquire() is not lost; the permit waits for it.
    holdSemaphore().release();
}

std::unique_ptr<WorkerParameters> testParameters(
    QWidget *, FormParametersProvider &form, const WorkerParameters &base)
{
    if (!form.file()) {
        throw std::invalid_argument("The form holds no file");
    }
    return std::make_unique<TestJobParameters>(base, *form.file());
}

void testJob(const WorkerParameters &parameters)
{
    // Casting to a reference throws std::bad_cast if the parameters are of another type.
    const auto &p = dynamic_cast<const TestJobParameters &>(parameters);
    const SendPort &port = p.sendPort();
    // Only the name is used, so the folder plays no part and the file need not exist.
    const QString name = QFileInfo(p.file()).fileName();
    // A name that matches no prefix, such as "a.xlsx", falls through and ends normally without
    // sending anything, like "quiet".
    if (name.startsWith(QLatin1String("chatty"))) {
        port.send(QStringLiteral("Row: a, b"));
        port.send(QStringLiteral("# Heading"));
        port.send(QStringLiteral("first\nthe Error inside"));
        port.send(QStringLiteral("Fout in regel 3"));
        port.send(QVLogInfo(QStringLiteral("stored warning"), ErrorSeverity::warning, false));
        SendPortExtension::sendBreadCrumb(port, QStringLiteral("Row 1"));
        port.send(7); // a value of no known kind: fired on the event bus
        ReceivePort abortPort;
        port.send(RegisterEvent { abortPort.sendPort() });
        port.send(QStringLiteral("perform work on ") + name);
        abortPort.close();
    } else if (name.startsWith(QLatin1String("quiet"))) {
        return;
    } else if (name.startsWith(QLatin1String("warn"))) {
        SendPortExtension::sendWarning(port, QStringLiteral("odd cell"));
    } else if (name.startsWith(QLatin1String("abort"))) {
        ReceivePort abortPort;
        port.send(RegisterEvent { abortPort.sendPort() });
        // The wait is bounded, so a missing abort ends in the exception below instead of blocking
        // the worker forever.
        const auto message = abortPort.receive(30000);
        if (!message || !message->get<AbortEvent>()) {
            throw std::runtime_error("No abort arrived");
        }
        // "abortack" also starts with "abort", so it is told apart inside this branch.
        if (name.startsWith(QLatin1String("abortack"))) {
            port.send(AbortEvent {});
        }
    } else if (name.startsWith(QLatin1String("format"))) {
        port.send(QStringLiteral("Row: 1"));
        throw FormatException(QStringLiteral("Invalid radix-10 number\n12x"));
    } else if (name.startsWith(QLatin1String("range"))) {
        port.send(QStringLiteral("Row: 1"));
        RangeError error(QStringLiteral("Index out of range"));
        error.setStackTrace(QStringLiteral("#0 job (job.cpp:1)\n\n#1 main (main.cpp:2)\n"));
        throw error;
    } else if (name.startsWith(QLatin1String("bare"))) {
        throw std::logic_error("");
    } else if (name.startsWith(QLatin1String("number"))) {
        // An int does not derive from std::exception, so a handler for that type does not catch
        // it.
        throw 42;
    } else if (name.startsWith(QLatin1String("hold"))) {
        // Sent before blocking, so a test can wait for this text and know that the job has
        // started.
        port.send(QStringLiteral("held"));
        holdSemaphore().acquire();
    }
}

} // namespace qv::test
