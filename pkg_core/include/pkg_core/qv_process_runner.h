#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace qv {

// What a finished program left behind.
struct QVProcessResult
{
    bool started = false; // false when the program could not be started at all
    bool timedOut = false; // true when a given timeout ran out and the program was killed
    int exitCode = -1;
    QString stdOut;
    QString stdErr;
    QString errorText; // the platform's reason when the program did not start or crashed
    // true when QVQProcessRunner::stopAll() ended the program or kept it from starting
    bool stopped = false;
};

// Runs programs with an argument list, never through a shell. Behind an interface so that tests
// and callers can put fakes in its place.
class QVProcessRunner
{
public:
    virtual ~QVProcessRunner() = default;

    // Runs `program` with `arguments` to its end and blocks the calling thread meanwhile.
    // `timeoutMs` < 0 waits as long as the program runs: there is no hidden time limit.
    // An empty `workingDirectory` keeps the caller's. `environment` sets variables for the
    // program over the caller's own environment. Never throws for a failing program; the
    // result tells what happened.
    virtual QVProcessResult run(const QString &program, const QStringList &arguments,
        const QString &workingDirectory = {}, int timeoutMs = -1,
        const QMap<QString, QString> &environment = {}) = 0;

    // The process-wide runner over QProcess, unless replaced with setDefault.
    static QVProcessRunner &defaultRunner();

    // Replaces the default runner (tests); nullptr restores the QProcess runner.
    static void setDefault(std::shared_ptr<QVProcessRunner> runner);
};

// The QProcess implementation. Each program runs in a process group of its own, so that a
// time-out or stopAll() ends what it started too; a group so ended is waited for (a bounded
// time) until none of its processes is left, so that nothing of it writes after run() returned.
class QVQProcessRunner : public QVProcessRunner
{
public:
    QVProcessResult run(const QString &program, const QStringList &arguments,
        const QString &workingDirectory = {}, int timeoutMs = -1,
        const QMap<QString, QString> &environment = {}) override;

    // How long run() waits for the processes of a group it has killed to be gone.
    static constexpr int kKilledGroupWaitMs = 5000;

    // Ends every program that runs through this class now, each with its whole process group,
    // and keeps later runs from starting until resume(); their results say `stopped`. For the
    // application's exit, while a job on another thread may wait for a program that would run
    // for minutes. Safe from any thread.
    static void stopAll();

    // Lets programs start again after stopAll().
    static void resume();

    // The process groups of the programs running now (each the id of its program), oldest
    // first. Safe from any thread.
    static std::vector<qint64> runningGroups();
};

} // namespace qv
