#include <pkg_core/qv_exceptions.h>
#include <pkg_core/qv_logger.h>
#include <pkg_core/qv_paths.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>

#include <atomic>

namespace qv {

namespace {

QMutex s_mutex;
std::atomic<bool> s_built { false };

QString executablePath()
{
    if (QCoreApplication::instance()) {
        return QCoreApplication::applicationFilePath();
    }
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

bool isDirectory(const QString &path)
{
    return QFileInfo(path).isDir();
}

// The desktop's own folder of a kind. On Linux the desktop names it in its user-folder settings
// (`user-dirs.dirs` under $XDG_CONFIG_HOME, ~/.config by default): a Dutch desktop's documents
// are ~/Documenten; without a setting it is `name` in the home folder. Elsewhere, and for a home
// that fell back to the working folder, always `name` in the home folder.
QString userFolder(
    QStandardPaths::StandardLocation location, const QString &home, const QString &name)
{
#ifdef Q_OS_LINUX
    if (home != QStringLiteral(".")) {
        const QString path = QStandardPaths::writableLocation(location);
        if (!path.isEmpty()) {
            return path;
        }
    }
#else
    Q_UNUSED(location);
#endif
    return home + QLatin1Char('/') + name;
}

// Resolves the folders in their fixed order, logging each; throws at the first missing one.
void build()
{
    const auto &logger = QVLogger::get(QStringLiteral("QVPaths"));
    const QString sep = QStringLiteral("/");

    const QString tmp = QDir::tempPath();
    logger.config(QStringLiteral("tmp: ") + tmp);

    QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty() || !isDirectory(home)) {
        home = QStringLiteral(".");
    }
    logger.config(QStringLiteral("home: ") + home);

    const QString documents =
        userFolder(QStandardPaths::DocumentsLocation, home, QStringLiteral("Documents"));
    if (!isDirectory(documents)) {
        throw Exception(QStringLiteral("Unhandled resolver for 'documents' folder in ") + home
            + QLatin1Char('.'));
    }
    logger.config(QStringLiteral("documents: ") + documents);

    const QString downloads =
        userFolder(QStandardPaths::DownloadLocation, home, QStringLiteral("Downloads"));
    if (!isDirectory(downloads)) {
        throw Exception(QStringLiteral("Unhandled resolver for 'downloads' folder."));
    }
    logger.config(QStringLiteral("downloads: ") + downloads);

    const QString fonts = home + sep + QStringLiteral(".fonts");
    // mkpath, not mkdir: another process starting at the same moment (a second window, tests
    // run side by side) may create the folder between the check and the creation, and mkdir
    // would then fail on a folder that is there.
    if (!isDirectory(fonts) && !QDir().mkpath(fonts)) {
        throw FileSystemException(QStringLiteral("Creation failed"), fonts);
    }
    logger.config(QStringLiteral("fonts: ") + fonts);

    const QString executable = QFileInfo(executablePath()).absolutePath();
    if (executable.isEmpty() || !isDirectory(executable)) {
        throw Exception(QStringLiteral("Unhandled resolver for 'executable' folder."));
    }
    logger.config(QStringLiteral("executable: ") + executable);
}

} // namespace

void QVPaths::ensure()
{
    if (s_built.load(std::memory_order_acquire)) {
        return;
    }
    QMutexLocker lock(&s_mutex);
    if (s_built.load(std::memory_order_relaxed)) {
        return;
    }
    build();
    s_built.store(true, std::memory_order_release);
}

void QVPaths::resetForTests()
{
    QMutexLocker lock(&s_mutex);
    s_built.store(false, std::memory_order_release);
}

} // namespace qv
