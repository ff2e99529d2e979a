/*
 * Runs a Mono program as a child process on a given port and tells the caller, through a callback,
 * whether it held. isPresent has to succeed first, since it fills in the runtime and program paths
 * that start uses. start and stop return at once and finish after a fixed wait, in which the
 * program can come up or end. m_process holds the current program, m_output gathers what it
 * prints, and m_starts numbers the starts, so that a callback that comes late can tell that its
 * own start has been replaced.
 */
#include "qv_thread_instance_p.h"

#include <pkg_local_services/qv_executable_lookup.h>
#include <pkg_local_services/qv_local_service_not_present_exception.h>
#include <pkg_local_services/qv_sql_query_service.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringDecoder>
#include <QTimer>

namespace qv {

const QString SqlQueryService::kRuntime = QStringLiteral("mono");
const QString SqlQueryService::kInstallHint = QStringLiteral(
    "Go to 'https://www.mono-project.com/download/stable/' and follow the directions to install "
    "the Mono .NET framework.");
const QString SqlQueryService::kProgram = QStringLiteral("/bin/macos/Querlink.exe");

namespace {

// Where the socket program sits relative to the executable's folder: the Windows layout, then
// the macOS bundle layout.
const QString kWindowsLayout = QStringLiteral(R"(data\assets\packages\pkg_sql_socket_connection)");
const QString kMacLayout = QStringLiteral(
    R"(..\Frameworks\App.framework\Resources\assets\packages\pkg_sql_socket_connection)");

// Joins the two parts with forward slashes. An executable folder that already ends in a slash
// would give a double one, which the last step folds: "/" and "data\assets" become "/data/assets".
QString layoutFolder(const QString &executableFolder, const QString &relative)
{
    QString path = executableFolder + QLatin1Char('/')
        + QString(relative).replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path.replace(QStringLiteral("//"), QStringLiteral("/"));
}

// Either text is enough. The output searched holds both streams of the program, as start adds them
// to the same string.
bool reportsSocketFailure(const QString &output)
{
    return output.contains(QStringLiteral("Address already in use"))
        || output.contains(QStringLiteral("System.Net.Sockets.SocketException"));
}

} // namespace

// Each thread has a service of its own. After a reset of the thread's instances the next call
// destroys the old one, so a reference must not be kept across a reset.
SqlQueryService &SqlQueryService::instance()
{
    return detail::threadInstance<SqlQueryService>();
}

SqlQueryService::SqlQueryService()
    : SqlQueryService(Options {})
{ }

SqlQueryService::SqlQueryService(Options options)
    : AbstractService(QStringLiteral("SqlQueryService"))
    , m_options(std::move(options))
{ }

// The held QProcess kills its program when it goes, so none outlives the service.
SqlQueryService::~SqlQueryService() = default;

QString SqlQueryService::findBinFolder(
    const QString &executableFolder, const std::optional<QString> &socketConnectionFolder)
{
    QString folder;
    // The first layout that exists as a folder wins, so the Windows one goes before the macOS one
    // if both are there.
    for (const auto &layout : { kWindowsLayout, kMacLayout }) {
        const QString candidate = layoutFolder(executableFolder, layout);
        if (QFileInfo(candidate).isDir()) {
            folder = candidate;
            break;
        }
    }
    // Only an absolute folder may supply the program, never the working folder.
    if (folder.isEmpty() && socketConnectionFolder
        && QDir::isAbsolutePath(*socketConnectionFolder)) {
        folder = *socketConnectionFolder;
    }
    // kProgram begins with a slash, so the folder must not end in one. With no folder found the
    // result is empty.
    if (folder.endsWith(QLatin1Char('/'))) {
        folder.chop(1);
    }
    return folder;
}

bool SqlQueryService::isPresent()
{
    if (m_presence != QVPresence::unchecked) {
        return m_presence == QVPresence::present;
    }
    // Set before the lookup, so that a missing runtime throws on the first check and later checks
    // return false without looking again.
    m_presence = QVPresence::absent;
    m_executablePath = QVExecutableLookup::standard(kRuntime);
    if (m_executablePath.isEmpty()) {
        throw LocalServiceNotPresentException(kInstallHint);
    }
    if (!QFile::exists(m_executablePath)) {
        return false;
    }
    // The canonical path resolves symbolic links, so the layouts are tried beside the real
    // executable and not beside a link to it.
    const QString executableFolder = m_options.executableFolder.isEmpty()
        ? QFileInfo(QCoreApplication::applicationFilePath()).canonicalPath()
        : m_options.executableFolder;
    // A folder from the options goes before the environment variable, and both serve just as a
    // fallback when neither layout exists.
    const auto socketConnectionFolder = m_options.socketConnectionFolder
        ? m_options.socketConnectionFolder
        : (qEnvironmentVariableIsSet("PKG_SQL_SOCKET_CONNECTION")
                ? std::optional<QString>(qEnvironmentVariable("PKG_SQL_SOCKET_CONNECTION"))
                : std::nullopt);
    const QString binFolder = findBinFolder(executableFolder, socketConnectionFolder);
    m_programPath = binFolder.isEmpty() ? QString() : binFolder + kProgram;
    // findBinFolder does not look for the program, and its fallback folder may not even exist, so
    // the file itself decides.
    m_presence = !m_programPath.isEmpty() && QFileInfo(m_programPath).isFile() ? QVPresence::present
                                                                               : QVPresence::absent;
    return m_presence == QVPresence::present;
}

qint64 SqlQueryService::processId() const
{
    if (!m_process) {
        return -1;
    }
    // QProcess gives 0 while no program runs; callers get -1 for that, as they do when no process
    // is held.
    const qint64 id = m_process->processId();
    return id > 0 ? id : -1;
}

void SqlQueryService::wait(std::function<void()> then)
{
    // The weak pointer lets a callback that fires after the service has gone do nothing, instead
    // of calling into a destroyed object.
    std::weak_ptr<int> alive = m_alive;
    auto guarded = [alive, then = std::move(then)] {
        if (!alive.expired()) {
            then();
        }
    };
    // A delay given in the options takes the place of the timer and decides itself when the
    // callback runs.
    if (m_options.delay) {
        m_options.delay(kWaitMilliseconds, std::move(guarded));
    } else {
        QTimer::singleShot(kWaitMilliseconds, &m_context, std::move(guarded));
    }
}

void SqlQueryService::start(const SqlApplicationPorts &port, std::function<void(qint64)> done)
{
    ensureReady();
    // Destroying the earlier QProcess ends its program before the new one starts, and clearing the
    // output keeps an old socket error from failing this start.
    m_process.reset();
    m_output.clear();

    // The number is needed beside the pointer: a later QProcess could be allocated at the same
    // address as this one.
    const quint64 attempt = ++m_starts;
    m_process = std::make_unique<QProcess>();
    QProcess *process = m_process.get();
    process->setProgram(m_executablePath);
    process->setArguments({ m_programPath, QString::number(port.port()) });
    // One decoder per stream, so that a character split between two chunks stays whole.
    auto outDecoder = std::make_shared<QStringDecoder>(QStringDecoder::Utf8);
    auto errDecoder = std::make_shared<QStringDecoder>(QStringDecoder::Utf8);
    QObject::connect(
        process, &QProcess::readyReadStandardOutput, &m_context, [this, process, outDecoder] {
            const QString chunk = outDecoder->decode(process->readAllStandardOutput());
            m_output += chunk;
            trace(logger(), chunk);
        });
    QObject::connect(
        process, &QProcess::readyReadStandardError, &m_context, [this, process, errDecoder] {
            const QString chunk = errDecoder->decode(process->readAllStandardError());
            m_output += chunk;
            trace(logger(), chunk);
        });
    trace(logger(),
        QStringLiteral("[PROCESS] ") + m_executablePath + QLatin1Char(' ') + m_programPath
            + QLatin1Char(' ') + QString::number(port.port()));
    process->start();

    wait([this, attempt, process, done = std::move(done)] {
        // This test has to come before any use of the process pointer, which may be dangling by
        // now. stop also leads here, since it empties m_process.
        if (m_starts != attempt || m_process.get() != process) {
            // Stopped or started anew meanwhile: this start did not hold.
            if (done) {
                done(-1);
            }
            return;
        }
        // Checked before the state, because a program can report the failure and still be running.
        // The caller hears -1 after a second wait, the one in stop.
        if (reportsSocketFailure(m_output)) {
            stop([done] {
                if (done) {
                    done(-1);
                }
            });
            return;
        }
        // A program that is still starting counts as failed too. The error is logged before the
        // reset, which destroys the object it is read from.
        if (process->state() != QProcess::Running) {
            error(logger(),
                QStringLiteral("The SQL socket program is not running: ") + process->errorString()
                    + QLatin1Char(' ') + m_output.trimmed());
            m_process.reset();
            if (done) {
                done(-1);
            }
            return;
        }
        if (done) {
            done(process->processId());
        }
    });
}

void SqlQueryService::stop(std::function<void()> done)
{
    ensureReady();
    if (!m_process) {
        if (done) {
            done();
        }
        return;
    }
    // Only the process this service started and still holds gets the signal: a bare process id
    // could by now belong to another program.
    std::shared_ptr<QProcess> process(m_process.release());
    // m_process is already empty here, so processId gives -1 from now on although the program may
    // still be ending.
    if (process->state() != QProcess::NotRunning) {
        process->terminate();
    } else {
        error(logger(), QStringLiteral("SqlQueryService could not be killed..."));
    }
    // The program had the wait to end on its own; one that ignored the signal is killed when
    // its QProcess goes.
    wait([process, done = std::move(done)]() mutable {
        // Dropped before the callback, so that the program has ended by the time the caller hears
        // of it and may start another.
        process.reset();
        if (done) {
            done();
        }
    });
}

} // namespace qv
