#pragma once

#include <pkg_manifest/qv_key_value.h>

namespace qv {

// The version constraints of the language kit and of the toolkit under "environment".
class Environment
{
public:
    QString key() const { return QStringLiteral("environment"); }

    KeyValue<QVVersionConstraint> kit { manifestKitKey(), true };
    KeyValue<QVVersionConstraint> toolkit { manifestToolkitKey(), true };

    // Always present; writes "environment" only when it holds a constraint.
    bool isPresent() const { return true; }

    void toJson(QVManifestMap &map) const;

    QString toString() const;
};

// A program that the package provides: its name and the script it runs.
class Executable : public KeyValue<QString>
{
public:
    explicit Executable(QString name)
        : KeyValue(std::move(name), false)
    { }
};

class Executables : public KeyList<Executable>
{
public:
    Executables()
        : KeyList(QStringLiteral("executables"), true)
    { }

    // When present: the key and a map from each name to its script (or the empty text), in list
    // order.
    void toJson(QVManifestMap &map) const;
};

// A platform the package supports, by name.
class TargetPlatform : public KeyValue<QString>
{
public:
    explicit TargetPlatform(QString name)
        : KeyValue(std::move(name), false)
    { }
};

class Platforms : public KeyList<TargetPlatform>
{
public:
    Platforms()
        : KeyList(QStringLiteral("platforms"), true)
    { }

    // When present: the key and a map from each name to the empty text (or its value), sorted by
    // name.
    void toJson(QVManifestMap &map) const;
};

// A screenshot of the package: a description and the image's address.
class ManifestScreenshot
{
public:
    KeyValue<QString> description { QStringLiteral("description"), true };
    KeyValue<QUrl> path { QStringLiteral("path"), true };

    bool isPresent() const;

    void toJson(QVManifestMap &map) const;

    QString toString() const;
};

class Screenshots : public KeyList<ManifestScreenshot>
{
public:
    Screenshots()
        : KeyList(QStringLiteral("screenshots"), true)
    { }

    // When present: the key and a list of one map per screenshot.
    void toJson(QVManifestMap &map) const;
};

// An asset of the toolkit section that only some platforms bundle.
class PlatformAsset
{
public:
    KeyValue<QString> path { QStringLiteral("path"), true };
    KeyList<QString> platforms { QStringLiteral("platforms"), true };

    // The path is set and the platform list is set and not empty.
    bool isPresent() const;

    void toJson(QVManifestMap &map) const;

    // "- ", the path's text form, a line break, two blanks and the platform list's text form.
    QString toString() const;
};

// One font file of a font family.
class FontAsset
{
public:
    KeyValue<QUrl> asset { QStringLiteral("asset"), true };
    KeyValue<QString> style { QStringLiteral("style"), true };
    KeyValue<QString> weight { QStringLiteral("weight"), true };

    void toJson(QVManifestMap &map) const;

    QString toString() const;
};

// A font family of the toolkit section and its font files.
class FontFamily
{
public:
    KeyValue<QString> family { QStringLiteral("family"), true };
    KeyList<FontAsset> fonts { QStringLiteral("fonts"), true };

    void toJson(QVManifestMap &map) const;

    QString toString() const;
};

// The toolkit's own section: its design flag, code generation, assets and fonts.
class ToolkitSection
{
public:
    QString key() const { return manifestToolkitKey(); }

    KeyValue<bool> designFlag { manifestDesignFlagKey(), true };
    KeyValue<bool> generate { QStringLiteral("generate"), true };
    KeyList<QUrl> assets { QStringLiteral("assets"), true };
    KeyList<PlatformAsset> platformAssets { QStringLiteral("assets"), true };
    KeyList<FontFamily> fonts { QStringLiteral("fonts"), true };

    // At least one of the five holds a value or a list.
    bool hasContent() const;

    void toJson(QVManifestMap &map) const;

    QString toString() const;
};

// The MSIX packaging section. The certificate password is a secret: its text form hides it.
class MsixConfig
{
public:
    MsixConfig() { certificate_password.setSecret(true); }

    QString key() const { return QStringLiteral("msix_config"); }

    KeyValue<QString> display_name { QStringLiteral("display_name"), true };
    KeyValue<QString> publisher_display_name { QStringLiteral("publisher_display_name"), true };
    KeyValue<QString> identity_name { QStringLiteral("identity_name"), true };
    KeyValue<QString> msix_version { QStringLiteral("msix_version"), true };
    KeyValue<QString> logo_path { QStringLiteral("logo_path"), true };
    KeyValue<QString> output_path { QStringLiteral("output_path"), true };
    KeyValue<QString> output_name { QStringLiteral("output_name"), true };
    KeyValue<QString> certificate_path { QStringLiteral("certificate_path"), true };
    KeyValue<QString> certificate_password { QStringLiteral("certificate_password"), true };
    KeyValue<QString> capabilities { QStringLiteral("capabilities"), true };
    KeyValue<bool> install_certificate { QStringLiteral("install_certificate"), true };

    // The display name is not empty.
    bool isPresent() const;

    void toJson(QVManifestMap &map) const;

    // "msix_config:" and one line per present entry, the password hidden.
    QString toString() const;
};

} // namespace qv
