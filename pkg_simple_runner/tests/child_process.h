#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace qv::test {

// A helper program of a test (openssl, the mail relay), started with posix_spawn.
//
// Not QProcess: Qt 6.4 starts the child with a raw clone(CLONE_VM | CLONE_VFORK) that the thread
// sanitizer does not intercept. The child then runs Qt's set-up code (close, sigaction, chdir)
// through the sanitizer's hooks on the parent's memory and thread state, and from then on the
// sanitizer misses the main thread's locks and reports races on data that both threads touch
// only under one mutex. posix_spawn is one of the calls that the sanitizer knows.
class ChildProcess
{
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    ~ChildProcess()
    {
        kill();
        closeFd(m_out);
        closeFd(m_err);
    }

    // `program` is a path: nothing is looked up on the search path.
    bool start(const QString &program, const QStringList &arguments,
        const QString &workingFolder = QString())
    {
        int out[2];
        int err[2];
        if (pipe2(out, O_CLOEXEC) != 0) {
            return false;
        }
        if (pipe2(err, O_CLOEXEC) != 0) {
            ::close(out[0]);
            ::close(out[1]);
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        const QByteArray folder = workingFolder.toLocal8Bit();
        if (!folder.isEmpty()) {
            posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
        }
        std::vector<QByteArray> words { program.toLocal8Bit() };
        for (const QString &argument : arguments) {
            words.push_back(argument.toLocal8Bit());
        }
        std::vector<char *> argv;
        for (QByteArray &word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        const int failed = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(err[1]);
        m_out = out[0];
        m_err = err[0];
        if (failed != 0) {
            m_pid = -1;
            m_errorOutput = "cannot start " + words.front();
            return false;
        }
        return true;
    }

    // The next line of the standard output, without its line end; nothing when the program
    // ends or the time runs out first.
    std::optional<QByteArray> readLine(int timeoutMs)
    {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (true) {
            const qsizetype end = m_output.indexOf('\n');
            if (end >= 0) {
                const QByteArray line = m_output.left(end);
                m_output.remove(0, end + 1);
                return line;
            }
            if (m_out < 0 || !pump(deadline)) {
                return std::nullopt;
            }
        }
    }

    // Waits for the program to end, collecting what it writes; its exit code, or nothing when
    // it did not end in time (it is killed then).
    std::optional<int> finish(int timeoutMs)
    {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while ((m_out >= 0 || m_err >= 0) && pump(deadline)) { }
        if (m_out >= 0 || m_err >= 0) {
            kill();
            return std::nullopt;
        }
        return reap();
    }

    void kill()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            reap();
        }
    }

    const QByteArray &errorOutput() const { return m_errorOutput; }

private:
    // Reads what the program wrote, waiting until the deadline; false when the time ran out.
    bool pump(std::chrono::steady_clock::time_point deadline)
    {
        pollfd fds[2] = { { m_out, POLLIN, 0 }, { m_err, POLLIN, 0 } };
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || ::poll(fds, 2, int(left.count())) <= 0) {
            return false;
        }
        drain(fds[0], m_out, m_output);
        drain(fds[1], m_err, m_errorOutput);
        return true;
    }

    static void drain(const pollfd &fd, int &handle, QByteArray &into)
    {
        if (fd.fd < 0 || fd.revents == 0) {
            return;
        }
        char buffer[4096];
        const ssize_t count = ::read(handle, buffer, sizeof buffer);
        if (count > 0) {
            into.append(buffer, count);
        } else {
            closeFd(handle);
        }
    }

    static void closeFd(int &handle)
    {
        if (handle >= 0) {
            ::close(handle);
            handle = -1;
        }
    }

    int reap()
    {
        int status = 0;
        const pid_t pid = m_pid;
        m_pid = -1;
        if (pid <= 0 || waitpid(pid, &status, 0) != pid) {
            return -1;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
    QByteArray m_output;
    QByteArray m_errorOutput;
};

} // namespace qv::test
