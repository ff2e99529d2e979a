#pragma once

#include <pkg_manifest/qv_dependency.h>
#include <pkg_manifest/qv_installer_type.h>
#include <pkg_manifest/qv_key_value.h>
#include <pkg_manifest/qv_manifest_sections.h>
#include <pkg_manifest/qv_manifest_value.h>

#include <QFileInfo>
#include <QString>

namespace qv {

// An application's release manifest: one value object per known top-level key, and the keys no
// parser knows with their raw values. Filled once by fromString and then only read. The fields
// are named after their keys. A manifest owns everything in it and is moved, never copied.
//
// The certificate password of "msix_config" is a secret: the YAML text of toString() carries it,
// so that text must never be logged.
class QVManifest
{
public:
    // An empty manifest of the folder: every value and list unset, nothing unparsed.
    explicit QVManifest(QString folder);

    QVManifest(QVManifest &&) noexcept = default;
    QVManifest &operator=(QVManifest &&) noexcept = default;

    // Parses a manifest text. Never fails: a failure is written to standard error as two lines
    // (the folder ".", then the failure's text) and the manifest filled so far is returned.
    static QVManifest fromString(const QString &text);

    // The manifest as a JSON-style map holding only the keys that carry something, in the
    // writer's fixed key order, followed by the unparsed keys.
    QVManifestMap toJson() const;

    // The manifest as YAML text: block style, two-blank indent, texts plain where they read back
    // the same without quotes and in double quotes otherwise (the quotes of an empty map value
    // are dropped again). Ends with a line break.
    QString toString() const;

    // The file name of the release's installer of that kind (a bare, relative name). The disk
    // image names depend on the architecture test of the probe. Throws Exception when the name
    // (all kinds but the disk images), the description (disk images) or the version is unset;
    // an exception of the probe passes through.
    QFileInfo getInstallerFile(InstallerType kind, QVArchitectureProbe &probe) const;

    // As above with the probe of architectureProbe().
    QFileInfo getInstallerFile(InstallerType kind) const;

    QString directory;

    KeyValue<QString> name { QStringLiteral("name"), false };
    KeyValue<QVVersion> version { QStringLiteral("version"), false };
    KeyValue<QString> description { QStringLiteral("description"), false };
    KeyValue<QUrl> publish_to { QStringLiteral("publish_to"), true };
    KeyValue<QUrl> homepage { QStringLiteral("homepage"), true };
    KeyValue<QUrl> repository { QStringLiteral("repository"), true };
    KeyValue<QUrl> issue_tracker { QStringLiteral("issue_tracker"), true };
    KeyValue<QUrl> documentation { QStringLiteral("documentation"), true };
    KeyList<QUrl> funding { QStringLiteral("funding"), true };
    Environment environment;
    Dependencies dependencies;
    DevDependencies dev_dependencies;
    DependencyOverrides dependency_overrides;
    Executables executables;
    Platforms platforms;
    KeyList<QUrl> false_secrets { QStringLiteral("false_secrets"), true };
    Screenshots screenshots;
    KeyList<QString> topics { QStringLiteral("topics"), true };
    KeyList<QString> ignored_advisories { QStringLiteral("ignored_advisories"), true };
    ToolkitSection toolkit_section;
    QVDependencies qv_dependencies;
    QVDevDependencies qv_dev_dependencies;
    QVDependencyOverrides qv_dependency_overrides;
    KeyValue<QString> qv_status { QStringLiteral("qv_status"), true };
    KeyList<QString> qv_package_authors { QStringLiteral("qv_package_authors"), true };
    KeyList<QString> qv_formatting { QStringLiteral("qv_formatting"), true };
    KeyList<QString> qv_after_analyze { QStringLiteral("qv_after_analyze"), true };
    KeyList<QString> qv_after_generate { QStringLiteral("qv_after_generate"), true };
    KeyList<QString> qv_after_make { QStringLiteral("qv_after_make"), true };
    KeyList<QString> qv_after_get { QStringLiteral("qv_after_get"), true };
    KeyList<QString> qv_before_analyze { QStringLiteral("qv_before_analyze"), true };
    KeyList<QString> qv_before_generate { QStringLiteral("qv_before_generate"), true };
    KeyList<QString> qv_before_make { QStringLiteral("qv_before_make"), true };
    KeyList<QString> qv_before_get { QStringLiteral("qv_before_get"), true };
    MsixConfig msix_config;
    QVManifestMap unparsed;
};

} // namespace qv
