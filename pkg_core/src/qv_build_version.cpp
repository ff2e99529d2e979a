/*
 * Supplies placeholder build details and takes the last blank-separated part of the version text:
 * "Version 0.0.0" gives "0.0.0".
 */
#include <pkg_core/qv_build_version.h>

#include <QStringList>

namespace qv {

QVBuildVersion QVBuildVersion::fallback()
{
    return QVBuildVersion(QStringLiteral("unknown"), QStringLiteral("Build 1970-01-01 - 00:00:00"),
        QStringLiteral("Revision 0"), QStringLiteral("Version 0.0.0"));
}

QString QVBuildVersion::versionNumber() const
{
    return m_version.split(QLatin1Char(' ')).last();
}

} // namespace qv
