#pragma once

#include <pkg_manifest/qv_key_value.h>

namespace qv {

// A package that the manifest depends on, in one of its four written forms. Sections order their
// dependencies by sortKey: a digit for the form, a colon, a blank and the package name.
class Dependency
{
public:
    virtual ~Dependency() = default;

    virtual QString sortKey() const = 0;

    // Adds the package name and its written form to the map.
    virtual void toJson(QVManifestMap &map) const = 0;

    // "name: value".
    virtual QString toString() const = 0;
};

// A package from a package server: a version constraint, and the server's address when it is
// not the default one.
class HostedDependency : public KeyValue<QVVersionConstraint>, public Dependency
{
public:
    explicit HostedDependency(QString name)
        : KeyValue(std::move(name), false)
    { }

    KeyValue<QUrl> hosted { QStringLiteral("hosted"), true };

    QString sortKey() const override { return QStringLiteral("0: ") + key(); }

    void toJson(QVManifestMap &map) const override;

    QString toString() const override { return KeyValue::toString(); }
};

// A package that comes with a language kit; the value names the kit.
class SdkDependency : public KeyValue<QString>, public Dependency
{
public:
    explicit SdkDependency(QString name)
        : KeyValue(std::move(name), false)
    { }

    QString sortKey() const override { return QStringLiteral("1: ") + key(); }

    void toJson(QVManifestMap &map) const override;

    QString toString() const override { return KeyValue::toString(); }
};

// A package in a local folder.
class PathDependency : public KeyValue<QUrl>, public Dependency
{
public:
    explicit PathDependency(QString name)
        : KeyValue(std::move(name), false)
    { }

    QString sortKey() const override { return QStringLiteral("2: ") + key(); }

    void toJson(QVManifestMap &map) const override;

    QString toString() const override { return KeyValue::toString(); }
};

// A package in a git repository, optionally at a ref and in a folder of the repository.
class GitDependency : public KeyValue<QUrl>, public Dependency
{
public:
    explicit GitDependency(QString name)
        : KeyValue(std::move(name), false)
    { }

    KeyValue<QString> ref { QStringLiteral("ref"), true };
    KeyValue<QString> path { QStringLiteral("path"), true };

    QString sortKey() const override { return QStringLiteral("4: ") + key(); }

    void toJson(QVManifestMap &map) const override;

    QString toString() const override { return KeyValue::toString(); }
};

// A section of dependencies under its key. When present it writes one map, its dependencies in
// ascending sortKey order.
class DependencySection : public KeyList<std::unique_ptr<Dependency>>
{
public:
    explicit DependencySection(QString key)
        : KeyList(std::move(key), true)
    { }

    void toJson(QVManifestMap &map) const;
};

class Dependencies : public DependencySection
{
public:
    Dependencies()
        : DependencySection(QStringLiteral("dependencies"))
    { }
};

class DevDependencies : public DependencySection
{
public:
    DevDependencies()
        : DependencySection(QStringLiteral("dev_dependencies"))
    { }
};

class DependencyOverrides : public DependencySection
{
public:
    DependencyOverrides()
        : DependencySection(QStringLiteral("dependency_overrides"))
    { }
};

class QVDependencies : public DependencySection
{
public:
    QVDependencies()
        : DependencySection(QStringLiteral("qv_dependencies"))
    { }
};

class QVDevDependencies : public DependencySection
{
public:
    QVDevDependencies()
        : DependencySection(QStringLiteral("qv_dev_dependencies"))
    { }
};

class QVDependencyOverrides : public DependencySection
{
public:
    QVDependencyOverrides()
        : DependencySection(QStringLiteral("qv_dependency_overrides"))
    { }
};

} // namespace qv
