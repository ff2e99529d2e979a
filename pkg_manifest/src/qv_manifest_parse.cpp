/*
 * Fills a QVManifest from YAML text. The parse loads the document, runs one step per known key in
 * a fixed order and lets each step note its key in a shared set; text keys outside that set are
 * then kept raw in the manifest's unparsed map. Small helpers settle how null, absent and wrongly
 * typed values are treated, and they report failure by throwing. The top level catches what is
 * thrown, prints it to stderr and returns the manifest as filled so far, so one bad value also
 * stops the steps after it.
 */
#include "qv_manifest_parse_p.h"

#include <cstdio>

namespace qv {

namespace {

using yaml_reader::rawValue;

QString position(const YAML::Node &node)
{
    const YAML::Mark mark = node.Mark();
    // A node without a place in the text adds nothing to the message. Marks count from zero, hence
    // the added ones below.
    if (mark.is_null()) {
        return {};
    }
    return QStringLiteral(" (line %1, column %2)").arg(mark.line + 1).arg(mark.column + 1);
}

// What the value is, for failure texts; never the value itself.
QString kindOf(const YAML::Node &node)
{
    // Asked first so that an absent key reads as missing and not as null.
    if (!node.IsDefined()) {
        return QStringLiteral("missing");
    }
    switch (rawValue(node).type()) {
    case QVManifestValue::Type::Null:
        return QStringLiteral("null");
    case QVManifestValue::Type::Flag:
        return QStringLiteral("a flag");
    case QVManifestValue::Type::Integer:
        return QStringLiteral("a whole number");
    case QVManifestValue::Type::Real:
        return QStringLiteral("a real number");
    case QVManifestValue::Type::Text:
        return QStringLiteral("a text");
    case QVManifestValue::Type::List:
        return QStringLiteral("a sequence");
    case QVManifestValue::Type::Map:
        return QStringLiteral("a mapping");
    }
    return {};
}

// `what` is the key path of the value ("dependencies.foo.version"), or a phrase that starts
// with a capital letter for what is not a value ("A package name in \"dependencies\"").
[[noreturn]] void typeFailure(const YAML::Node &node, const QString &what, const QString &expected)
{
    const QString subject =
        what.front().isUpper() ? what : QStringLiteral("The value of \"%1\"").arg(what);
    // The four texts go in through one arg call, so a %1 inside a key name is not taken for a
    // placeholder.
    throw ManifestTypeError(
        QStringLiteral("%1 is %2, not %3%4.").arg(subject, kindOf(node), expected, position(node)));
}

// Ends the whole parse when a value has a shape that no step can read. The exception carries no
// key path, unlike typeFailure.
[[noreturn]] void refuse()
{
    throw NotImplementedException();
}

// Absent and null count alike here, and a scalar counts when rawValue reads it as null. A caller
// that must tell the two apart asks has() first.
bool isNull(const YAML::Node &node)
{
    return !node.IsDefined() || node.IsNull() || (node.IsScalar() && rawValue(node).isNull());
}

// The value of a text key of the mapping; an undefined node when the key is absent.
YAML::Node entry(const YAML::Node &map, const QString &key)
{
    // Looking into a scalar, a list or an undefined node finds nothing instead of failing, so
    // look-ups can be chained without checking the shape first.
    if (!map.IsMap()) {
        return YAML::Node(YAML::NodeType::Undefined);
    }
    const std::string wanted = key.toStdString();
    // The pairs are walked by hand so that the key's type counts as well as its characters: a key
    // that isText refuses does not match, even when it is spelled the same.
    for (const auto &pair : map) {
        if (pair.first.IsScalar() && pair.first.Scalar() == wanted
            && yaml_reader::isText(pair.first)) {
            return pair.second;
        }
    }
    return YAML::Node(YAML::NodeType::Undefined);
}

// A key written with a null value is there too. That lets a step treat "homepage:" with nothing
// after it differently from no homepage at all.
bool has(const YAML::Node &map, const QString &key)
{
    return entry(map, key).IsDefined();
}

QString join(const QString &path, const QString &key)
{
    return path + QLatin1Char('.') + key;
}

// Text or none: a text is taken, null leaves the value unset, anything else fails.
std::optional<QString> textOrNone(const YAML::Node &node, const QString &what)
{
    if (isNull(node)) {
        return std::nullopt;
    }
    if (!yaml_reader::isText(node)) {
        typeFailure(node, what, QStringLiteral("a text or null"));
    }
    return yaml_reader::textOf(node.Scalar());
}

// Text required: a text is taken, anything else (null and absence included) fails.
QString textRequired(const YAML::Node &node, const QString &what)
{
    if (!node.IsDefined() || !yaml_reader::isText(node)) {
        typeFailure(node, what, QStringLiteral("a text"));
    }
    return yaml_reader::textOf(node.Scalar());
}

// A flag is true exactly when the value reads "true" as written; True, yes, 1 and null are false.
bool flag(const YAML::Node &node)
{
    if (node.IsScalar()) {
        return node.Scalar() == "true";
    }
    return false;
}

// The text form of a value that is not null: a weight 700 becomes the text 700.
std::optional<QString> textFormOrNone(const YAML::Node &node)
{
    if (isNull(node)) {
        return std::nullopt;
    }
    return rawValue(node).textForm();
}

// A constraint is required wherever this is called: null or an absent key fails with the key path
// in `what`.
QVVersionConstraint constraint(const YAML::Node &node, const QString &what)
{
    return QVVersionConstraint::parse(textRequired(node, what));
}

std::vector<QString> textItems(const YAML::Node &sequence)
{
    std::vector<QString> items;
    for (const YAML::Node &item : sequence) {
        // Other items are passed over without a failure. The toolkit section relies on this,
        // because its asset list may mix texts with mappings.
        if (yaml_reader::isText(item)) {
            items.push_back(yaml_reader::textOf(item.Scalar()));
        }
    }
    return items;
}

// Picks the kind of dependency from the shape of the value; the first match wins, so the order of
// the tests matters. `what` is the key path and serves only failure texts. A mapping with none of
// the known keys, such as {version: ^1.0.0}, is refused.
std::unique_ptr<Dependency> dependency(
    const QString &name, const YAML::Node &value, const QString &what)
{
    if (yaml_reader::isText(value)) {
        auto hosted = std::make_unique<HostedDependency>(name);
        hosted->setValue(constraint(value, what));
        return hosted;
    }
    if (!value.IsMap()) {
        refuse();
    }
    if (has(value, QStringLiteral("hosted"))) {
        const YAML::Node server = entry(value, QStringLiteral("hosted"));
        auto hosted = std::make_unique<HostedDependency>(name);
        // In the long form the server's "url" is required; other entries of that mapping, apart
        // from "version", are not read.
        if (server.IsMap()) {
            hosted->hosted.setValue(parseManifestAddress(textRequired(
                entry(server, QStringLiteral("url")), join(what, QStringLiteral("hosted.url")))));
            const YAML::Node version = entry(server, QStringLiteral("version"));
            // A version inside "hosted" wins over the one beside it: {hosted: {url: ..., version:
            // ^1.0.0}, version: ^2.0.0} gives ^1.0.0. When the inner one is absent or null, the
            // outer one is required.
            if (!isNull(version)) {
                hosted->setValue(constraint(version, join(what, QStringLiteral("hosted.version"))));
            } else {
                hosted->setValue(constraint(entry(value, QStringLiteral("version")),
                    join(what, QStringLiteral("version"))));
            }
        } else if (yaml_reader::isText(server)) {
            hosted->hosted.setValue(parseManifestAddress(yaml_reader::textOf(server.Scalar())));
            hosted->setValue(constraint(
                entry(value, QStringLiteral("version")), join(what, QStringLiteral("version"))));
        } else {
            refuse();
        }
        return hosted;
    }
    // With a "url" beside it, "path" belongs to a git dependency, so {url: ..., path: sub} must
    // pass on to the last test, where it becomes the git path.
    if (has(value, QStringLiteral("path")) && !has(value, QStringLiteral("url"))) {
        auto local = std::make_unique<PathDependency>(name);
        local->setValue(parseManifestAddress(textRequired(
            entry(value, QStringLiteral("path")), join(what, QStringLiteral("path")))));
        return local;
    }
    // A null kit name is accepted and leaves the value unset; toJson then writes it as null again.
    if (has(value, manifestKitKey())) {
        auto kit = std::make_unique<SdkDependency>(name);
        kit->setValue(textOrNone(entry(value, manifestKitKey()), join(what, manifestKitKey())));
        return kit;
    }
    // Shared by the three ways to write a git dependency. refAndPath is the mapping searched for
    // "ref" and "path": the inner one for git: {url: ...}, otherwise the dependency's whole value.
    // The address is required, the other two may be null or absent.
    const auto gitFrom = [&](const YAML::Node &url, const YAML::Node &refAndPath,
                             const QString &path) {
        auto git = std::make_unique<GitDependency>(name);
        git->setValue(parseManifestAddress(textRequired(url, join(path, QStringLiteral("url")))));
        git->ref.setValue(textOrNone(
            entry(refAndPath, QStringLiteral("ref")), join(path, QStringLiteral("ref"))));
        git->path.setValue(textOrNone(
            entry(refAndPath, QStringLiteral("path")), join(path, QStringLiteral("path"))));
        return git;
    };
    if (has(value, QStringLiteral("git"))) {
        const YAML::Node repository = entry(value, QStringLiteral("git"));
        if (repository.IsMap()) {
            return gitFrom(entry(repository, QStringLiteral("url")), repository,
                join(what, QStringLiteral("git")));
        }
        // The address stands directly under "git", so the ref is looked up beside it: {git: ...,
        // ref: main} gives the ref main.
        if (yaml_reader::isText(repository)) {
            return gitFrom(repository, value, what);
        }
        refuse();
    }
    if (has(value, QStringLiteral("url"))) {
        return gitFrom(entry(value, QStringLiteral("url")), value, what);
    }
    refuse();
}

} // namespace

QVManifest QVManifest::fromString(const QString &text)
{
    // The text comes without a folder, so the current one is named; it is also the first line
    // printed when the parse fails. The caller gets no exception for a faulty document, only a
    // manifest that may be partly filled.
    QVManifest manifest(QStringLiteral("."));
    ManifestParse(manifest).parse(text);
    return manifest;
}

QVManifest &ManifestParse::parse(const QString &text)
{
    // Filled by whichever handler runs, so that the printing below is written once for the three
    // of them.
    QString failure;
    try {
        const YAML::Node root = yaml_reader::load(text);
        // An empty document or one whose root is a list or scalar leaves the manifest untouched
        // and prints nothing; not even the default version is set.
        if (!root.IsMap()) {
            return m_manifest;
        }
        Handled handled;
        parseKeys(root, handled);
        // Cleared only once the known keys went through. After a failure in parseKeys, unparsed
        // keeps what it held before.
        m_manifest.unparsed = QVManifestMap();
        // Leftover keys keep their document order, and toJson writes them back in that order. Keys
        // that are not text are dropped.
        for (const auto &pair : root) {
            if (!yaml_reader::isText(pair.first)) {
                continue;
            }
            // Text keys are unique (the reader refuses a repeated key), so no look-up is needed.
            QString key = yaml_reader::textOf(pair.first.Scalar());
            if (!handled.contains(key)) {
                m_manifest.unparsed.append(std::move(key), rawValue(pair.second));
            }
        }
        // Project exceptions are caught first so that their own toString supplies the text; the
        // next handler takes those of the YAML and standard libraries.
        return m_manifest;
    } catch (const QVException &e) {
        failure = e.toString();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("Unknown exception");
    }
    // Folder and failure are joined into one buffer and written with a single call, which makes it
    // less likely that other output lands between the two lines.
    const QByteArray lines =
        (m_manifest.directory + QLatin1Char('\n') + failure + QLatin1Char('\n')).toUtf8();
    std::fwrite(lines.constData(), 1, std::size_t(lines.size()), stderr);
    std::fflush(stderr);
    return m_manifest;
}

// The fixed order, not the document's, decides what survives a failure: a bad "environment" leaves
// name, version and description set and the fields after it unread. A new key needs a step here,
// or it ends up in unparsed.
void ManifestParse::parseKeys(const YAML::Node &root, Handled &handled)
{
    QVManifest &m = m_manifest;
    parseText(root, handled, m.name);
    parseVersion(root, handled);
    parseText(root, handled, m.description);
    parseEnvironment(root, handled);
    parseAddress(root, handled, m.publish_to);
    parseAddress(root, handled, m.homepage);
    parseAddress(root, handled, m.repository);
    parseAddress(root, handled, m.issue_tracker);
    parseAddress(root, handled, m.documentation);
    parseAddressList(root, handled, m.funding);
    parseDependencies(root, handled, m.dependencies, m.dependencies.key());
    parseDependencies(root, handled, m.dev_dependencies, m.dev_dependencies.key());
    parseDependencies(root, handled, m.dependency_overrides, m.dependency_overrides.key());
    parseExecutables(root, handled);
    parsePlatforms(root, handled);
    parseAddressList(root, handled, m.false_secrets);
    parseScreenshots(root, handled);
    parseTextList(root, handled, m.topics);
    parseTextList(root, handled, m.ignored_advisories);
    parseTextList(root, handled, m.qv_package_authors);
    parseText(root, handled, m.qv_status);
    parseToolkitSection(root, handled);
    parseTextList(root, handled, m.qv_formatting);
    parseMsixConfig(root, handled);
    parseDependencies(root, handled, m.qv_dependencies, m.qv_dependencies.key());
    parseDependencies(root, handled, m.qv_dev_dependencies, m.qv_dev_dependencies.key());
    parseDependencies(root, handled, m.qv_dependency_overrides, m.qv_dependency_overrides.key());
    parseTextList(root, handled, m.qv_after_analyze);
    parseTextList(root, handled, m.qv_after_generate);
    parseTextList(root, handled, m.qv_after_get);
    parseTextList(root, handled, m.qv_after_make);
    parseTextList(root, handled, m.qv_before_analyze);
    parseTextList(root, handled, m.qv_before_generate);
    parseTextList(root, handled, m.qv_before_get);
    parseTextList(root, handled, m.qv_before_make);
}

void ManifestParse::parseText(const YAML::Node &root, Handled &handled, KeyValue<QString> &field)
{
    const QString &key = field.key();
    // An absent key leaves the field untouched. A null one is passed on as no value and still
    // counts as handled, so it does not show up in unparsed.
    if (has(root, key)) {
        field.setValue(textOrNone(entry(root, key), key));
        handled.insert(key);
    }
}

// Unlike the other steps this one also acts on an absent key: a missing or null version becomes
// 0.0.0. Marking the key as handled does no harm then, since the set is only checked against keys
// the document has.
void ManifestParse::parseVersion(const YAML::Node &root, Handled &handled)
{
    const QString &key = m_manifest.version.key();
    const YAML::Node value = entry(root, key);
    const QString text = isNull(value) ? QStringLiteral("0.0.0") : textRequired(value, key);
    m_manifest.version.setValue(QVVersion::parse(text));
    handled.insert(key);
}

void ManifestParse::parseEnvironment(const YAML::Node &root, Handled &handled)
{
    Environment &environment = m_manifest.environment;
    const QString key = environment.key();
    if (!has(root, key)) {
        return;
    }
    const YAML::Node value = entry(root, key);
    // Null is no mapping either, so "environment:" with nothing under it is refused and ends the
    // parse, whereas an empty dependency section is accepted.
    if (!value.IsMap()) {
        refuse();
    }
    // The fields supply the keys to look for. Other entries under "environment" are lost, because
    // the whole key is marked as handled and so never reaches unparsed.
    for (KeyValue<QVVersionConstraint> *field : { &environment.kit, &environment.toolkit }) {
        const YAML::Node item = entry(value, field->key());
        if (!isNull(item)) {
            field->setValue(constraint(item, join(key, field->key())));
        }
    }
    handled.insert(key);
}

void ManifestParse::parseAddress(const YAML::Node &root, Handled &handled, KeyValue<QUrl> &field)
{
    const QString &key = field.key();
    if (!has(root, key)) {
        return;
    }
    const YAML::Node value = entry(root, key);
    // A null value becomes an empty address, while an absent key leaves the field alone. Text
    // without a scheme is accepted as a relative address, so publish_to: none gives the address
    // none.
    const QString text = isNull(value) ? QString() : textRequired(value, key);
    field.setValue(parseManifestAddress(text));
    handled.insert(key);
}

void ManifestParse::parseAddressList(const YAML::Node &root, Handled &handled, KeyList<QUrl> &field)
{
    const QString &key = field.key();
    if (!has(root, key)) {
        return;
    }
    const YAML::Node value = entry(root, key);
    if (!value.IsSequence()) {
        refuse();
    }
    std::vector<QUrl> addresses;
    for (const QString &text : textItems(value)) {
        // Malformed addresses are left out of the list without a failure. An empty text is kept,
        // because parseManifestAddress returns an empty address for it.
        if (std::optional<QUrl> address = parseManifestAddress(text)) {
            addresses.push_back(*address);
        }
    }
    field.setValue(std::move(addresses));
    handled.insert(key);
}

void ManifestParse::parseTextList(const YAML::Node &root, Handled &handled, KeyList<QString> &field)
{
    const QString &key = field.key();
    if (!has(root, key)) {
        return;
    }
    const YAML::Node value = entry(root, key);
    // Null is refused here too. An empty sequence is accepted and sets an empty list, which
    // differs from a field that was never set.
    if (!value.IsSequence()) {
        refuse();
    }
    field.setValue(textItems(value));
    handled.insert(key);
}

void ManifestParse::parseDependencies(
    const YAML::Node &root, Handled &handled, DependencySection &section, const QString &key)
{
    if (!has(root, key)) {
        return;
    }
    const YAML::Node value = entry(root, key);
    // A section with nothing under it is common in manifests; it counts as handled and leaves the
    // field as it was.
    if (isNull(value)) {
        handled.insert(key);
        return;
    }
    if (!value.IsMap()) {
        refuse();
    }
    // Collected apart from the section, so that a failure halfway through the mapping leaves the
    // section as it was.
    std::vector<std::unique_ptr<Dependency>> made;
    for (const auto &pair : value) {
        const QString name =
            textRequired(pair.first, QStringLiteral("A package name in \"%1\"").arg(key));
        // An entry such as "foo:" without a value is dropped: it appears neither in the section
        // nor in unparsed. Its name must still be a text, since that is checked first.
        if (isNull(pair.second)) {
            continue;
        }
        made.push_back(dependency(name, pair.second, join(key, name)));
    }
    // An empty mapping, or one with only null entries, ends up like a null section: no value is
    // set.
    if (!made.empty()) {
        section.setValue(std::move(made));
    }
    handled.insert(key);
}

void ManifestParse::parseExecutables(const YAML::Node &root, Handled &handled)
{
    Executables &executables = m_manifest.executables;
    const QString &key = executables.key();
    if (!has(root, key)) {
        return;
    }
    const YAML::Node value = entry(root, key);
    std::vector<Executable> made;
    // Two spellings are read: a list of one-entry mappings, [{tool: main}], and a plain mapping,
    // {tool: main}. Both give the executable "tool" with the script "main". Null is neither, so it
    // is refused.
    if (value.IsSequence()) {
        for (const YAML::Node &item : value) {
            if (!item.IsMap()) {
                continue;
            }
            // Must come before begin() is dereferenced, which an empty mapping does not allow.
            if (item.size() == 0) {
                throw ManifestTypeError(
                    QStringLiteral("An item of \"%1\" is an empty mapping, not a "
                                   "mapping from a name to a script%2.")
                        .arg(key, position(item)));
            }
            // Only the first entry of an item counts: {a: x, b: y} yields "a" alone. Its name must
            // be a text, or the parse fails.
            const auto first = *item.begin();
            Executable executable(textRequired(
                first.first, QStringLiteral("An executable's name in \"%1\"").arg(key)));
            executable.setValue(textOrNone(first.second, join(key, executable.key())));
            made.push_back(std::move(executable));
        }
    } else if (value.IsMap()) {
        for (const auto &pair : value) {
            // In this spelling a name that is not a text is skipped, where the list spelling
            // fails. A null script is fine in both and leaves the executable without a value.
            if (!yaml_reader::isText(pair.first)) {
                continue;
            }
            Executable executable(yaml_reader::textOf(pair.first.Scalar()));
            executable.setValue(textOrNone(pair.second, join(key, executable.key())));
            made.push_back(std::move(executable));
        }
    } else {
        refuse();
    }
    executables.setValue(std::move(made));
    handled.insert(key);
}

void ManifestParse::parsePlatforms(const YAML::Node &root, Handled &handled)
{
    Platforms &platforms = m_manifest.platforms;
    const QString &key = platforms.key();
    if (!has(root, key)) {
        return;
    }
    const YAML::Node value = entry(root, key);
    std::vector<QString> names;
    // Only the names matter in a mapping: {linux: null} and [linux] give the same platform, and a
    // value after the name is dropped.
    if (value.IsMap()) {
        for (const auto &pair : value) {
            if (yaml_reader::isText(pair.first)) {
                names.push_back(yaml_reader::textOf(pair.first.Scalar()));
            }
        }
    } else if (value.IsSequence()) {
        names = textItems(value);
    } else {
        refuse();
    }
    std::vector<TargetPlatform> made;
    for (QString &name : names) {
        made.emplace_back(std::move(name));
    }
    platforms.setValue(std::move(made));
    handled.insert(key);
}

void ManifestParse::parseScreenshots(const YAML::Node &root, Handled &handled)
{
    Screenshots &screenshots = m_manifest.screenshots;
    const QString &key = screenshots.key();
    if (!has(root, key)) {
        return;
    }
    const YAML::Node value = entry(root, key);
    if (!value.IsSequence()) {
        refuse();
    }
    std::vector<ManifestScreenshot> made;
    for (const YAML::Node &item : value) {
        // Items of another shape are skipped, but a mapping without a text under "path" fails the
        // parse, and then none of the screenshots are stored. The description may be null or
        // absent.
        if (!item.IsMap()) {
            continue;
        }
        ManifestScreenshot screenshot;
        screenshot.description.setValue(textOrNone(
            entry(item, QStringLiteral("description")), join(key, QStringLiteral("description"))));
        screenshot.path.setValue(parseManifestAddress(
            textRequired(entry(item, QStringLiteral("path")), join(key, QStringLiteral("path")))));
        made.push_back(std::move(screenshot));
    }
    screenshots.setValue(std::move(made));
    handled.insert(key);
}

void ManifestParse::parseToolkitSection(const YAML::Node &root, Handled &handled)
{
    ToolkitSection &section = m_manifest.toolkit_section;
    const QString key = section.key();
    if (!has(root, key)) {
        return;
    }
    const YAML::Node value = entry(root, key);
    if (isNull(value)) {
        handled.insert(key);
        return;
    }
    if (!value.IsMap()) {
        refuse();
    }
    // The check keeps absent apart from false: without the key the flag stays unset, with a null
    // or another value that is not "true" it becomes false.
    if (has(value, section.designFlag.key())) {
        section.designFlag.setValue(flag(entry(value, section.designFlag.key())));
    }
    if (has(value, section.generate.key())) {
        section.generate.setValue(flag(entry(value, section.generate.key())));
    }

    // One list feeds two fields, texts into assets and mappings into platformAssets. For [a.png,
    // {path: b.png, platforms: [linux]}] the first gets a.png and the second gets b.png with
    // linux; the order between the two kinds is lost.
    if (has(value, section.assets.key())) {
        const YAML::Node assets = entry(value, section.assets.key());
        if (!assets.IsSequence()) {
            refuse();
        }
        std::vector<QUrl> addresses;
        for (const QString &text : textItems(assets)) {
            if (std::optional<QUrl> address = parseManifestAddress(text)) {
                addresses.push_back(*address);
            }
        }
        section.assets.setValue(std::move(addresses));
        // platformAssets is touched only when the list holds a mapping, so that a plain list of
        // texts leaves it unset.
        bool anyMapping = false;
        for (const YAML::Node &item : assets) {
            anyMapping = anyMapping || item.IsMap();
        }
        if (anyMapping) {
            // Starts from an empty list, which replaces that of an earlier parse and stays empty
            // when no mapping below qualifies.
            section.platformAssets.setValue(std::vector<PlatformAsset>());
            const QString what = join(key, section.assets.key());
            for (const YAML::Node &item : assets) {
                if (!item.IsMap()) {
                    continue;
                }
                PlatformAsset asset;
                if (has(item, asset.path.key())) {
                    asset.path.setValue(
                        textOrNone(entry(item, asset.path.key()), join(what, asset.path.key())));
                }
                if (has(item, asset.platforms.key())) {
                    const YAML::Node platforms = entry(item, asset.platforms.key());
                    // Null fails as well, because the key is known to be there. A list whose items
                    // are not texts passes here and comes out empty.
                    if (!platforms.IsSequence()) {
                        typeFailure(platforms, join(what, asset.platforms.key()),
                            QStringLiteral("a sequence"));
                    }
                    asset.platforms.setValue(textItems(platforms));
                }
                // A mapping counts only with a path and at least one platform; {path: b.png} alone
                // is dropped without a failure.
                if (asset.path.value().has_value() && !asset.platforms.isEmpty()) {
                    section.platformAssets.append(std::move(asset));
                }
            }
        }
    }

    if (has(value, section.fonts.key())) {
        const YAML::Node fonts = entry(value, section.fonts.key());
        if (!fonts.IsSequence()) {
            refuse();
        }
        const QString what = join(key, section.fonts.key());
        std::vector<FontFamily> families;
        for (const YAML::Node &item : fonts) {
            // Stricter than the asset list: an item that is not a mapping ends the parse, while a
            // mapping without "family" is merely skipped.
            if (!item.IsMap()) {
                refuse();
            }
            FontFamily family;
            if (!has(item, family.family.key())) {
                continue;
            }
            family.family.setValue(
                textOrNone(entry(item, family.family.key()), join(what, family.family.key())));
            if (has(item, family.fonts.key())) {
                const YAML::Node files = entry(item, family.fonts.key());
                if (!files.IsSequence()) {
                    refuse();
                }
                std::vector<FontAsset> assets;
                for (const YAML::Node &file : files) {
                    if (!file.IsMap()) {
                        continue;
                    }
                    FontAsset font;
                    const YAML::Node asset = entry(file, font.asset.key());
                    // A font file without an asset is kept with an empty address; one whose asset
                    // is not a text fails.
                    const QString text = isNull(asset)
                        ? QString()
                        : textRequired(asset, join(what, QStringLiteral("fonts.asset")));
                    font.asset.setValue(parseManifestAddress(text));
                    // Style and weight take any value that is not null in its text form, because a
                    // weight is usually written as a number.
                    font.style.setValue(textFormOrNone(entry(file, font.style.key())));
                    font.weight.setValue(textFormOrNone(entry(file, font.weight.key())));
                    assets.push_back(std::move(font));
                }
                family.fonts.setValue(std::move(assets));
            }
            families.push_back(std::move(family));
        }
        // Stored only after the complete list was read. If a font fails, the flags and assets set
        // above remain in the manifest, but the fonts do not change.
        section.fonts.setValue(std::move(families));
    }
    handled.insert(key);
}

void ManifestParse::parseMsixConfig(const YAML::Node &root, Handled &handled)
{
    MsixConfig &config = m_manifest.msix_config;
    const QString key = config.key();
    if (!has(root, key)) {
        return;
    }
    const YAML::Node value = entry(root, key);
    // An empty "msix_config:" is refused, unlike an empty toolkit section.
    if (!value.IsMap()) {
        refuse();
    }
    // A text entry must be listed here to be read. One that is left out is lost, because the key
    // as a whole is marked as handled.
    for (KeyValue<QString> *field :
        { &config.display_name, &config.publisher_display_name, &config.identity_name,
            &config.msix_version, &config.logo_path, &config.output_path, &config.output_name,
            &config.certificate_path, &config.certificate_password, &config.capabilities }) {
        // A value of the wrong type fails with its key path and kind only, so the message does not
        // carry the certificate password itself.
        if (has(value, field->key())) {
            field->setValue(textOrNone(entry(value, field->key()), join(key, field->key())));
        }
    }
    // Kept out of the loop above because it is a flag: only "true" as written turns it on, and an
    // absent key leaves it unset.
    if (has(value, config.install_certificate.key())) {
        config.install_certificate.setValue(flag(entry(value, config.install_certificate.key())));
    }
    handled.insert(key);
}

} // namespace qv
