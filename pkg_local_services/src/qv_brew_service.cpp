/*
 * Finds brew and asks it whether installed packages are outdated, either blocking until the answer
 * or through a callback on the event loop. Both questions need a successful isPresent first, which
 * stores the path they run. They share the time limit, the line splitting and the warning text,
 * and both count a timeout as nothing outdated. In the callback version the process, the time
 * limit and the context can each end first, so a shared once-only callback and guarded pointers
 * tie them together.
 */
#include "qv_thread_instance_p.h"

#include <pkg_core/qv_process_runner.h>
#include <pkg_local_services/qv_brew_service.h>
#include <pkg_local_services/qv_executable_lookup.h>
#include <pkg_local_services/qv_local_service_not_present_exception.h>

#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <memory>
#include <source_location>

namespace qv {

namespace {

// The packages "brew outdated" listed, one per non-empty line.
QStringList outdatedPackages(const QString &output)
{
    // The output "a\nb\n" gives two entries; empty output gives none, which the callers take as
    // nothing outdated.
    return output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString noAnswerText(const QString &executable)
{
    return executable
        + QStringLiteral(" outdated gave no answer within %1 s and was stopped")
              .arg(BrewService::kOutdatedTimeoutMs / 1000);
}

} // namespace

const QString BrewService::kExecutable = QStringLiteral("brew");
const QString BrewService::kInstallHint =
    QStringLiteral("https://brew.sh\nUse the instructions to install.");

BrewService &BrewService::instance()
{
    return detail::threadInstance<BrewService>();
}

BrewService::BrewService()
    : AbstractService(QStringLiteral("BrewService"))
{ }

bool BrewService::isPresent()
{
    if (m_presence == QVPresence::present) {
        return true;
    }
    m_executablePath = QVExecutableLookup::brew(kExecutable);
    if (!m_executablePath.isEmpty() && QFile::exists(m_executablePath)) {
        m_presence = QVPresence::present;
        return true;
    }
    // The cache stays unchecked: every later check looks again while brew is missing.
    throw LocalServiceNotPresentException(kInstallHint);
}

bool BrewService::hasOutdatedFormulae()
{
    ensureReady();
    trace(logger(), QStringLiteral("[PROCESS] ") + m_executablePath + QStringLiteral(" outdated"));
    const auto result = QVProcessRunner::defaultRunner().run(
        m_executablePath, { QStringLiteral("outdated") }, {}, kOutdatedTimeoutMs);
    if (result.timedOut) {
        logger().warning(noAnswerText(m_executablePath));
        return false;
    }
    const QStringList lines = outdatedPackages(result.stdOut);
    if (!lines.isEmpty()) {
        trace(logger(), QStringLiteral("Outdated: ") + lines.join(QStringLiteral(", ")));
    }
    return !lines.isEmpty();
}

void BrewService::checkOutdatedFormulae(
    QObject *context, std::function<void(bool outdated)> done, const Delay &delay)
{
    ensureReady();
    trace(logger(), QStringLiteral("[PROCESS] ") + m_executablePath + QStringLiteral(" outdated"));
    auto *process = new QProcess;
    QPointer<QProcess> guard(process);
    QPointer<QObject> owner(context);
    // `done` is called once, while the context lives: by the program's end, a failed start or
    // the time limit.
    auto answer = std::make_shared<std::function<void(bool)>>(std::move(done));
    // Exchanging the callback for null before calling it turns later calls into no-ops, even one
    // made from inside the callback. A process that has ended or failed to start is deleted here;
    // one still running is left to its finished signal.
    const auto answerOnce = [answer, guard, owner](bool outdated) {
        if (guard && guard->state() == QProcess::NotRunning) {
            guard->deleteLater();
        }
        if (auto call = std::exchange(*answer, nullptr); call && owner) {
            call(outdated);
        }
    };
    // A context that goes first takes the question with it: the program is killed, and the
    // process object goes once the program has ended.
    QObject::connect(context, &QObject::destroyed, process, [process, answer] {
        *answer = nullptr;
        // Cuts the answer handlers off, so that the end of the killed program triggers only the
        // deletion connected next.
        process->disconnect();
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        process->kill();
    });
    const QVLogger &log = logger();
    // The trace of the answer names this method, as the question's trace does.
    const std::source_location where = std::source_location::current();
    QObject::connect(process, &QProcess::finished, process, [&log, process, answerOnce, where] {
        // A crash may leave a partial list, so the output is not read. The exit code is not looked
        // at: a normal end with any output counts as outdated.
        if (process->exitStatus() == QProcess::CrashExit) {
            answerOnce(false);
            return;
        }
        const QStringList lines =
            outdatedPackages(QString::fromLocal8Bit(process->readAllStandardOutput()));
        if (!lines.isEmpty()) {
            trace(log, QStringLiteral("Outdated: ") + lines.join(QStringLiteral(", ")), where);
        }
        answerOnce(!lines.isEmpty());
    });
    QObject::connect(
        process, &QProcess::errorOccurred, process, [answerOnce](QProcess::ProcessError error) {
            // A crash also emits finished and is answered there. A failed start does not, and
            // giveUp returns early for a process that is not running, so without this call the
            // caller would get no answer.
            if (error == QProcess::FailedToStart) {
                answerOnce(false);
            }
        });
    const auto giveUp = [&log, guard, answer, answerOnce, executable = m_executablePath] {
        if (!*answer || !guard || guard->state() == QProcess::NotRunning) {
            return;
        }
        log.warning(noAnswerText(executable));
        // The handlers go before the kill, so that finished now only deletes the process.
        // answerOnce still finds it running and therefore leaves the deletion to that signal.
        guard->disconnect();
        QObject::connect(guard, &QProcess::finished, guard, &QObject::deleteLater);
        guard->kill();
        answerOnce(false);
    };
    if (delay) {
        delay(kOutdatedTimeoutMs, giveUp);
    } else {
        // With the process as the timer's context, its deletion cancels the timer; an injected
        // delay relies on the guard instead.
        QTimer::singleShot(kOutdatedTimeoutMs, process, giveUp);
    }
    // Started last, so that its signals find their handlers connected.
    process->start(m_executablePath, { QStringLiteral("outdated") });
}

} // namespace qv
