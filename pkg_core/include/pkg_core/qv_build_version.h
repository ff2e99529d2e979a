#pragma once

#include <QString>

namespace qv {

// The application's package name and its build, revision and version texts, fixed at
// construction: "Build 2026-09-29 - 04:21:08", "Revision 49193", "Version 0.0.15".
class QVBuildVersion
{
public:
    QVBuildVersion(QString packageName, QString build, QString revision, QString version)
        : m_packageName(std::move(packageName))
        , m_build(std::move(build))
        , m_revision(std::move(revision))
        , m_version(std::move(version))
    { }

    // What readers use when no build version is provided: "unknown",
    // "Build 1970-01-01 - 00:00:00", "Revision 0", "Version 0.0.0".
    static QVBuildVersion fallback();

    const QString &packageName() const { return m_packageName; }

    const QString &build() const { return m_build; }

    const QString &revision() const { return m_revision; }

    const QString &version() const { return m_version; }

    // The bare version number: the last blank-separated word of version() ("0.0.15").
    QString versionNumber() const;

private:
    QString m_packageName;
    QString m_build;
    QString m_revision;
    QString m_version;
};

} // namespace qv
