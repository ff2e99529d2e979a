#pragma once

#include <pkg_simple_runner/send_port.h>
#include <pkg_simple_runner/simple_runner_text.h>

#include <memory>

namespace qv {

// What one run hands to the background worker: the send end of the run's port and the shell's
// texts as the window had them at the start of the run (their class tells the language).
// Applications derive from it to add the job's own values; every field must be a value that
// can be copied to the background worker. The worker receives a deep copy made by clone().
//
// How an application's job uses the shell (header of the application's worker):
//
//   class MyWorkerParameters : public qv::WorkerParameters
//   {
//   public:
//       MyWorkerParameters(const qv::WorkerParameters &base, QString file)
//           : qv::WorkerParameters(base), m_file(std::move(file)) {}
//       std::unique_ptr<qv::WorkerParameters> clone() const override
//       {
//           return std::make_unique<MyWorkerParameters>(*this);
//       }
//       const QString &file() const { return m_file; }
//   private:
//       QString m_file;
//   };
//
//   // Window side, once per run, after the form validated.
//   std::unique_ptr<qv::WorkerParameters> myParametersCallback(
//       QWidget *context, qv::FormParametersProvider &form, const qv::WorkerParameters &base)
//   {
//       return std::make_unique<MyWorkerParameters>(base, *form.file());
//   }
//
//   // Background worker: a free function, bound to nothing of the window side.
//   void myWorkerCallback(const qv::WorkerParameters &parameters)
//   {
//       const auto &p = dynamic_cast<const MyWorkerParameters &>(parameters); // bad_cast: error
//       p.sendPort().send(QStringLiteral("Row: a, b"));        // a text: lines of the log
//       qv::SendPortExtension::sendWarning(p.sendPort(), QStringLiteral("odd cell"));
//       qv::ReceivePort abortPort;                            // optional: make the job stoppable
//       p.sendPort().send(qv::RegisterEvent { abortPort.sendPort() });
//       if (abortPort.tryReceive()) { return; }               // an AbortEvent arrived
//       throw qv::Exception(QStringLiteral("..."));           // fails the run (reported by the
//       shell)
//   }
//
//   const qv::Worker myWorker { &myWorkerCallback, &myParametersCallback };
class WorkerParameters
{
public:
    WorkerParameters(SendPort sendPort, std::shared_ptr<const SimpleRunnerText> text);

    // A deep copy: the texts are copied too, keeping their language class.
    WorkerParameters(const WorkerParameters &other);
    WorkerParameters &operator=(const WorkerParameters &other);
    virtual ~WorkerParameters() = default;

    // A deep copy of the same class. Subclasses override it, as a rule with
    // `return std::make_unique<Subclass>(*this);`.
    virtual std::unique_ptr<WorkerParameters> clone() const;

    // The send end of the run's port.
    const SendPort &sendPort() const { return m_sendPort; }

    // The shell's texts of the run's start.
    const SimpleRunnerText &text() const { return *m_text; }

    const std::shared_ptr<const SimpleRunnerText> &textPointer() const { return m_text; }

private:
    SendPort m_sendPort;
    std::shared_ptr<const SimpleRunnerText> m_text;
};

} // namespace qv
