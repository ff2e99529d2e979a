#pragma once

#include <pkg_local_services/qv_abstract_service.h>
#include <pkg_sql_socket_connection/qv_sql_application_ports.h>

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QProcess;

namespace qv {

// The SQL socket program (Querlink.exe on the "mono" runtime): finds both, starts the program on
// an application's port and stops it again. Runs on the calling thread's event loop without
// blocking it.
class SqlQueryService : public AbstractService
{
public:
    // Calls `then` after `milliseconds`, on the calling thread's event loop.
    using Delay = std::function<void(int milliseconds, std::function<void()> then)>;

    struct Options
    {
        // The folder of the running executable; empty: the resolved folder of this process's.
        QString executableFolder;
        // The value of PKG_SQL_SOCKET_CONNECTION; nullopt: read from the environment.
        std::optional<QString> socketConnectionFolder;
        // The waits of start and stop; empty: timers.
        Delay delay;
    };

    static const QString kRuntime; // "mono"
    static const QString kInstallHint;
    static const QString kProgram; // "/bin/macos/Querlink.exe", after the program folder
    static constexpr int kWaitMilliseconds = 2000;

    static SqlQueryService &instance();

    SqlQueryService();
    explicit SqlQueryService(Options options);
    ~SqlQueryService() override;

    // Whether the runtime and the socket program are present. The first check throws
    // LocalServiceNotPresentException with the install hint when the runtime is missing; a missing
    // socket program answers false.
    bool isPresent() override;

    // Starts the socket program on the port and, after the wait, calls `done` with its process id,
    // or with -1 when it did not start: it reported that its port is taken, or it no longer runs.
    // Throws LocalServiceNotPresentException at once when the service is not ready. A program
    // started earlier by this service is ended first.
    void start(const SqlApplicationPorts &port, std::function<void(qint64)> done);

    // Sends the terminate signal to the program this service started, forgets it and calls
    // `done` after the wait; a program still running then is killed. Without a program `done`
    // runs at once. Throws LocalServiceNotPresentException when the service is not ready.
    void stop(std::function<void()> done = {});

    const QString &runtimePath() const { return m_executablePath; }

    const QString &programPath() const { return m_programPath; }

    // What the socket program has printed since its start, both streams.
    const QString &output() const { return m_output; }

    // The id of the program this service holds, -1 when none.
    qint64 processId() const;

    // The program folder: the first existing of the two packaged layouts beside the executable
    // folder, else the PKG_SQL_SOCKET_CONNECTION folder when that is absolute, else "" (none).
    // A final "/" is dropped.
    static QString findBinFolder(
        const QString &executableFolder, const std::optional<QString> &socketConnectionFolder);

private:
    void wait(std::function<void()> then);

    Options m_options;
    QString m_programPath;
    QString m_output;
    std::unique_ptr<QProcess> m_process;
    quint64 m_starts = 0;
    // Receiver of the program's signals and of the default timers: both end with the service.
    QObject m_context;
    // Lets a callback of an injected delay know that the service is gone.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace qv
