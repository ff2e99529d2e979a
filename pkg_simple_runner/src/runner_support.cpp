/*
 * Stateless helpers that give this package its ids, paths, file deletion and machine facts through
 * Qt and the foundation's utilities. The path functions compute text and leave the disk as it is;
 * deletion is the one that changes it, and it reports a failure by throwing.
 */
#include "runner_support_p.h"

#include <pkg_core/qv_uuid_factory.h>
#include <pkg_core_ui/qv_platform_util.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <stdexcept>

namespace qv::runner {

QString newId()
{
    return QVUuidFactory::instance().v4();
}

QString resolvedPath(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString changeExtension(const QString &path, const QString &extension)
{
    const QFileInfo info(path);
    QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot at position 0 belongs to the name: ".profile" with "log" gives ".profile.log", while
    // "a.tar.gz" gives "a.tar.log".
    if (dot > 0) {
        name = name.left(dot);
    }
    // Takes "log" and ".log" alike, so no double dot arises.
    const QString ext = extension.startsWith(QLatin1Char('.')) ? extension.mid(1) : extension;
    return info.path() + QLatin1Char('/') + name + QLatin1Char('.') + ext;
}

bool deleteIfExists(const QString &path)
{
    QFile file(path);
    if (!file.exists()) {
        return false;
    }
    if (!file.remove()) {
        throw std::runtime_error(
            QStringLiteral("Cannot delete file, path = '%1' (%2)").arg(path, file.errorString())
                .toStdString());
    }
    return true;
}

std::optional<QString> userName()
{
    return PlatformUtil::username();
}

QString hostName()
{
    return QSysInfo::machineHostName();
}

QString operatingSystem()
{
#if defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#elif defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("linux");
#else
    return QSysInfo::productType();
#endif
}

} // namespace qv::runner
