#pragma once

#include <pkg_core/qv_exceptions.h>
#include <pkg_manifest/qv_manifest.h>

#include <QSet>
#include <QString>

#include <optional>
#include <yaml-cpp/yaml.h>

namespace qv {

// A value of the wrong type where the manifest requires a certain one. The text names the key
// and the place, never the value (it may be the certificate password).
class ManifestTypeError : public QVException
{
public:
    explicit ManifestTypeError(QString message)
        : QVException(std::move(message))
    { }

    bool isError() const override { return true; }

    QString toString() const override { return QStringLiteral("TypeError: ") + message(); }
};

namespace yaml_reader {

// Reads the text as one YAML document; the root node is null for an empty text. Throws
// FormatException for text that is not YAML, for more than one document, for a mapping with a
// key twice and for a document that expands to more values than a manifest can hold.
YAML::Node load(const QString &text);

// The value of a scalar as the manifest reads it: quoted scalars are texts; plain ones are
// null, flags (true, false, True, FALSE...), whole numbers (decimal, 0o octal, 0x hexadecimal),
// reals (with a point or an exponent, .inf, .nan) or else texts. Explicit standard tags decide
// for themselves. Lists and mappings become QVManifestValue lists and maps.
QVManifestValue rawValue(const YAML::Node &node);

// The node is a scalar that reads as a text.
bool isText(const YAML::Node &node);

// The UTF-8 text of a scalar as a QString, a leading U+FEFF kept (QString::fromUtf8 would drop
// it as a byte-order mark).
QString textOf(const std::string &utf8);

} // namespace yaml_reader

// Fills a manifest from a manifest text, one parser per known top-level key.
class ManifestParse
{
public:
    explicit ManifestParse(QVManifest &manifest)
        : m_manifest(manifest)
    { }

    // Fills the manifest and returns it. A failure stops the parse and goes to standard error as
    // two lines: the manifest's folder and the failure's text.
    QVManifest &parse(const QString &text);

private:
    using Handled = QSet<QString>;

    void parseKeys(const YAML::Node &root, Handled &handled);
    // A text field, set when its key is there: a text, or null for none.
    void parseText(const YAML::Node &root, Handled &handled, KeyValue<QString> &field);
    void parseVersion(const YAML::Node &root, Handled &handled);
    void parseEnvironment(const YAML::Node &root, Handled &handled);
    void parseAddress(const YAML::Node &root, Handled &handled, KeyValue<QUrl> &field);
    void parseAddressList(const YAML::Node &root, Handled &handled, KeyList<QUrl> &field);
    void parseTextList(const YAML::Node &root, Handled &handled, KeyList<QString> &field);
    void parseDependencies(
        const YAML::Node &root, Handled &handled, DependencySection &section, const QString &key);
    void parseExecutables(const YAML::Node &root, Handled &handled);
    void parsePlatforms(const YAML::Node &root, Handled &handled);
    void parseScreenshots(const YAML::Node &root, Handled &handled);
    void parseToolkitSection(const YAML::Node &root, Handled &handled);
    void parseMsixConfig(const YAML::Node &root, Handled &handled);

    QVManifest &m_manifest;
};

} // namespace qv
