#include <pkg_core/qv_process_runner.h>
#include <pkg_core/qv_replaceable.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <sys/types.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace qv {

namespace {

QVReplaceable<std::shared_ptr<QVProcessRunner>> &replacement()
{
    static QVReplaceable<std::shared_ptr<QVProcessRunner>> runner;
    return runner;
}

// The programs running now, shared by every thread: the exit stops them from the window thread
// while a job on the background worker waits for one.
struct RunningPrograms
{
    std::mutex mutex;
    // Set and cleared under the mutex; also read without it before a program starts, as a
    // shortcut (whatever starts meanwhile is caught by addRunning).
    std::atomic<bool> stopping = false;
    // Process group (the program's id) and whether stopAll() ended it, in start order.
    std::vector<std::pair<pid_t, bool>> groups;
};

RunningPrograms &runningPrograms()
{
    static RunningPrograms programs;
    return programs;
}

bool isStopping()
{
    return runningPrograms().stopping;
}

// Notes a started program; one that started as stopAll() ran is ended at once.
void addRunning(pid_t group)
{
    RunningPrograms &programs = runningPrograms();
    const std::lock_guard lock(programs.mutex);
    if (programs.stopping) {
        ::kill(-group, SIGKILL);
    }
    programs.groups.emplace_back(group, programs.stopping);
}

// Forgets an ended program; answers whether stopAll() ended it.
bool removeRunning(pid_t group)
{
    RunningPrograms &programs = runningPrograms();
    const std::lock_guard lock(programs.mutex);
    bool stopped = false;
    std::erase_if(programs.groups, [&](const std::pair<pid_t, bool> &entry) {
        stopped = stopped || (entry.first == group && entry.second);
        return entry.first == group;
    });
    return stopped;
}

// Whether a process of the group still runs. One that has ended but waits to be reaped (a
// zombie) writes nothing more and counts as gone.
bool groupHasLiveProcess(pid_t group)
{
    if (::kill(-group, 0) != 0 && errno == ESRCH) {
        return false;
    }
#ifdef Q_OS_LINUX
    QDirIterator entries(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        bool isProcess = false;
        entries.fileName().toLongLong(&isProcess);
        if (!isProcess) {
            continue;
        }
        QFile stat(entries.filePath() + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        // "pid (name) state ppid pgrp ...": the name may hold blanks, so count from its end.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields[2].toLongLong() == group && fields[0] != "Z") {
            return true;
        }
    }
    return false;
#else
    return true;
#endif
}

// Waits until no process of a killed group is left. The program itself is reaped by QProcess;
// what it started dies as the system gets to it, which takes a moment.
void awaitGroupGone(pid_t group)
{
    const QDeadlineTimer deadline(QVQProcessRunner::kKilledGroupWaitMs);
    while (groupHasLiveProcess(group)) {
        if (deadline.hasExpired()) {
            return;
        }
        QThread::msleep(10);
    }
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
    const QString &workingDirectory, int timeoutMs, const QMap<QString, QString> &environment)
{
    QVProcessResult result;
    QProcess process;
    if (!workingDirectory.isEmpty()) {
        process.setWorkingDirectory(workingDirectory);
    }
    if (!environment.isEmpty()) {
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        for (auto it = environment.cbegin(); it != environment.cend(); ++it) {
            variables.insert(it.key(), it.value());
        }
        process.setProcessEnvironment(variables);
    }
    process.setProgram(program);
    process.setArguments(arguments);
    // A group of its own, so that a time-out stops what the program started too (the office
    // suite's launcher runs the suite as a child, which would otherwise live on).
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    if (isStopping()) {
        result.stopped = true;
        result.errorText = QStringLiteral("Not started: every program is being stopped");
        return result;
    }
    process.start();
    if (!process.waitForStarted(-1)) {
        result.errorText = process.errorString();
        return result;
    }
    result.started = true;
    const auto group = static_cast<pid_t>(process.processId());
    addRunning(group);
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
    result.stopped = removeRunning(group);
    if (result.stopped || result.timedOut) {
        awaitGroupGone(group);
    }
    result.stdOut = QString::fromUtf8(process.readAllStandardOutput());
    result.stdErr = QString::fromUtf8(process.readAllStandardError());
    if (process.exitStatus() == QProcess::CrashExit) {
        result.errorText = process.errorString();
    }
    result.exitCode = process.exitCode();
    return result;
}

void QVQProcessRunner::stopAll()
{
    RunningPrograms &programs = runningPrograms();
    const std::lock_guard lock(programs.mutex);
    programs.stopping = true;
    for (auto &[group, stopped] : programs.groups) {
        ::kill(-group, SIGKILL);
        stopped = true;
    }
}

void QVQProcessRunner::resume()
{
    RunningPrograms &programs = runningPrograms();
    const std::lock_guard lock(programs.mutex);
    programs.stopping = false;
}

std::vector<qint64> QVQProcessRunner::runningGroups()
{
    RunningPrograms &programs = runningPrograms();
    const std::lock_guard lock(programs.mutex);
    std::vector<qint64> groups;
    for (const auto &entry : programs.groups) {
        groups.push_back(entry.first);
    }
    return groups;
}

} // namespace qv
