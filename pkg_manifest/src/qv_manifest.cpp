/*
 * Turns a manifest into its ordered output map and into installer file names, and holds shared key
 * texts and the conversion between text and addresses. The output starts with the typed fields and
 * ends with the raw entries the parser left over. A file name joins the package's name or
 * description with its version and, for disk images, the machine's architecture.
 */
#include <pkg_core/qv_exceptions.h>
#include <pkg_core/qv_string_extension.h>
#include <pkg_manifest/qv_manifest.h>

namespace qv {

QString manifestToolkitKey()
{
    return QStringLiteral("flutter");
}

QString manifestKitKey()
{
    return QStringLiteral("sdk");
}

QString manifestDesignFlagKey()
{
    return QStringLiteral("uses-material-design");
}

std::optional<QUrl> parseManifestAddress(const QString &text)
{
    // Handled apart because QUrl counts an empty address as invalid: empty text gives an empty
    // address, malformed text gives none.
    if (text.isEmpty()) {
        return QUrl();
    }
    QUrl address(text, QUrl::TolerantMode);
    if (!address.isValid()) {
        return std::nullopt;
    }
    return address;
}

QString manifestAddressText(const QUrl &address)
{
    // The encoded form is plain ASCII: a blank in a path comes out as %20.
    return QString::fromUtf8(address.toEncoded());
}

QVManifest::QVManifest(QString folder)
    : directory(std::move(folder))
{ }

QVManifestMap QVManifest::toJson() const
{
    // The map keeps insertion order, so the order of these calls sets the order of keys in the
    // output.
    QVManifestMap map;
    name.toJson(map);
    version.toJson(map);
    description.toJson(map);
    publish_to.toJson(map);
    homepage.toJson(map);
    repository.toJson(map);
    issue_tracker.toJson(map);
    documentation.toJson(map);

    funding.toJson(map);
    environment.toJson(map);
    executables.toJson(map);
    platforms.toJson(map);
    false_secrets.toJson(map);
    screenshots.toJson(map);
    topics.toJson(map);
    ignored_advisories.toJson(map);

    dependencies.toJson(map);
    dev_dependencies.toJson(map);
    dependency_overrides.toJson(map);

    toolkit_section.toJson(map);
    msix_config.toJson(map);

    qv_dependencies.toJson(map);
    qv_dev_dependencies.toJson(map);
    qv_dependency_overrides.toJson(map);
    qv_package_authors.toJson(map);
    qv_status.toJson(map);
    qv_formatting.toJson(map);

    qv_after_analyze.toJson(map);
    qv_after_generate.toJson(map);
    qv_after_get.toJson(map);
    qv_after_make.toJson(map);
    qv_before_analyze.toJson(map);
    qv_before_generate.toJson(map);
    qv_before_get.toJson(map);
    qv_before_make.toJson(map);

    // insert would overwrite a key already written above, in its old place, so unparsed should
    // hold only keys that have no field of their own.
    for (const QVManifestMapEntry &entry : unparsed) {
        map.insert(entry.key, entry.value);
    }
    return map;
}

namespace {

const QString &required(const KeyValue<QString> &field, InstallerType kind)
{
    if (!field.value().has_value()) {
        throw Exception(
            QStringLiteral("The manifest has no %1, which the installer file of %2 needs.")
                .arg(field.key(), kind.toString()));
    }
    return *field.value();
}

} // namespace

QFileInfo QVManifest::getInstallerFile(InstallerType kind, QVArchitectureProbe &probe) const
{
    // Checked before the switch because every kind below puts the version in its file name.
    if (!version.value().has_value()) {
        throw Exception(
            QStringLiteral("The manifest has no version, which the installer file of %1 needs.")
                .arg(kind.toString()));
    }
    const QVVersion &release = *version.value();
    const QString versionText = release.toString();
    switch (kind.kind()) {
    case InstallerType::apk:
        // Underscores in the name become hyphens, so that the underscore added here marks where
        // the version starts: my_app at 1.2.0 gives my-app_1.2.0.apk. replace works in place,
        // hence the copy.
        return QFileInfo(QString(required(name, kind)).replace(QLatin1Char('_'), QLatin1Char('-'))
            + QLatin1Char('_') + versionText + QStringLiteral(".apk"));
    case InstallerType::deb:
        return QFileInfo(QString(required(name, kind)).replace(QLatin1Char('_'), QLatin1Char('-'))
            + QLatin1Char('_') + versionText + QStringLiteral("_all.deb"));
    case InstallerType::dmg:
    case InstallerType::dmg64: {
        // One final point goes; a description ending in two keeps one of them.
        const QString title =
            StringExtension::removeTrailing(required(description, kind), QStringLiteral("."));
        // The probe, not the kind, picks this part, so dmg and dmg64 give the same name on one
        // machine. The description "My tool." at 1.2.0 gives "My tool Installer (arm64)-1.2.0.dmg"
        // on arm64.
        const QString installer = isArm64Machine(probe) ? QStringLiteral(" Installer (arm64)-")
                                                        : QStringLiteral(" Installer-");
        return QFileInfo(title + installer + versionText + QStringLiteral(".dmg"));
    }
    case InstallerType::exe:
        return QFileInfo(
            required(name, kind) + QLatin1Char('-') + versionText + QStringLiteral(".exe"));
    case InstallerType::msix:
        // Only the three numbers go in, with a fixed fourth: 1.2.3-beta becomes 1.2.3.0.
        return QFileInfo(required(name, kind) + QLatin1Char('-')
            + QStringLiteral("%1.%2.%3")
                  .arg(release.major())
                  .arg(release.minor())
                  .arg(release.patch())
            + QStringLiteral(".0.msix"));
    case InstallerType::zip:
        return QFileInfo(
            required(name, kind) + QLatin1Char('_') + versionText + QStringLiteral(".zip"));
    }
    return QFileInfo();
}

QFileInfo QVManifest::getInstallerFile(InstallerType kind) const
{
    return getInstallerFile(kind, *architectureProbe());
}

} // namespace qv
