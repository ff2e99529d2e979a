#include <pkg_core/qv_process_runner.h>
#include <pkg_core/qv_replaceable.h>

#include <QProcess>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace qv {

namespace {

QVReplaceable<std::shared_ptr<QVProcessRunner>> &replacement()
{
    static QVReplaceable<std::shared_ptr<QVProcessRunner>> runner;
    return runner;
}

} // namespace

QVProcessRunner &QVProcessRunner::defaultRunner()
{
    if (auto runner = replacement().get()) {
        return *runner;
    }
    static QVQProcessRunner processRunner;
    return processRunner;
}

void QVProcessRunner::setDefault(std::shared_ptr<QVProcessRunner> runner)
{
    replacement().set(std::move(runner));
}

QVProcessResult QVQProcessRunner::run(const QString &program, const QStringList &arguments,
    const QString &workingDirectory, int timeoutMs)
{
    QVProcessResult result;
    QProcess process;
    if (!workingDirectory.isEmpty()) {
        process.setWorkingDirectory(workingDirectory);
    }
    process.setProgram(program);
    process.setArguments(arguments);
    // A group of its own, so that a time-out stops what the program started too (the office
    // suite's launcher runs the suite as a child, which would otherwise live on).
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.start();
    if (!process.waitForStarted(-1)) {
        result.errorText = process.errorString();
        return result;
    }
    result.started = true;
    // QProcess::waitForFinished defaults to 30 seconds; pass the caller's limit or none at all.
    if (!process.waitForFinished(timeoutMs < 0 ? -1 : timeoutMs)) {
        if (process.state() != QProcess::NotRunning) {
            result.timedOut = true;
            if (process.processId() > 0) {
                ::kill(-static_cast<pid_t>(process.processId()), SIGKILL);
            }
            process.kill();
            process.waitForFinished(-1);
        }
    }
    result.stdOut = QString::fromUtf8(process.readAllStandardOutput());
    result.stdErr = QString::fromUtf8(process.readAllStandardError());
    if (process.exitStatus() == QProcess::CrashExit) {
        result.errorText = process.errorString();
    }
    result.exitCode = process.exitCode();
    return result;
}

} // namespace qv
