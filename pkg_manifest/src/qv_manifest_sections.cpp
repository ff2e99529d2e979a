/*
 * Turns the sections of a manifest into entries of a QVManifestMap and into readable text. A
 * section's toJson gathers its content in a map or list of its own and then inserts that under its
 * key, while the smaller parts write their fields straight into the map they are given. Containers
 * hand a fresh map to each part, as Screenshots does for its entries and ToolkitSection for
 * platform assets and font families. Entries keep the order of insertion, so the order of the
 * calls here decides the order of the output. The toString methods join the texts of the fields
 * without asking whether the section is present.
 */
#include <pkg_manifest/qv_manifest_sections.h>

#include <QStringList>

namespace qv {

namespace {

// A missing value becomes an empty text instead of no entry, so its key is still written. In a map
// the writer marks the quotes of an empty text as removable, and a key "tool" without a value
// comes out as "tool: " followed by nothing.
QVManifestValue optionalJson(const std::optional<QString> &text)
{
    return text.has_value() ? QVManifestValue(*text) : QVManifestValue(QString());
}

} // namespace

void Environment::toJson(QVManifestMap &map) const
{
    QVManifestMap constraints;
    kit.toJson(constraints);
    toolkit.toJson(constraints);
    map.insert(key(), std::move(constraints));
    // With both constraints absent, the map inserted just before is taken out again. An entry that
    // the caller already had under this key goes with it.
    if (!kit.isPresent() && !toolkit.isPresent()) {
        map.remove(key());
    }
}

QString Environment::toString() const
{
    return key() + QStringLiteral(":\n  ") + kit.toString() + QStringLiteral("\n  ")
        + toolkit.toString() + QLatin1Char('\n');
}

void Executables::toJson(QVManifestMap &map) const
{
    if (!isPresent()) {
        return;
    }
    QVManifestMap scripts;
    for (const Executable &executable : *value()) {
        // For two executables with the same key, insert keeps the place of the first and the value
        // of the last.
        scripts.insert(executable.key(), optionalJson(executable.value()));
    }
    map.insert(key(), std::move(scripts));
}

void Platforms::toJson(QVManifestMap &map) const
{
    if (!isPresent()) {
        return;
    }
    // Sorting pointers gives the output its key order without copying the platforms or touching
    // the field, which has to stay as it is in a const method.
    std::vector<const TargetPlatform *> ordered;
    for (const TargetPlatform &platform : *value()) {
        ordered.push_back(&platform);
    }
    // Equal keys keep their relative order in a stable sort, so the last of them wins in the
    // insert below. Keys web, ios, web come out as ios, web, with the value of the second web.
    std::stable_sort(ordered.begin(), ordered.end(),
        [](const TargetPlatform *a, const TargetPlatform *b) { return a->key() < b->key(); });
    QVManifestMap names;
    for (const TargetPlatform *platform : ordered) {
        names.insert(platform->key(), optionalJson(platform->value()));
    }
    map.insert(key(), std::move(names));
}

// One of the two fields is enough, and an empty text counts as none. The path is judged by its
// text form, so a path that is set but has no text does not count.
bool ManifestScreenshot::isPresent() const
{
    const bool hasDescription = description.value().has_value() && !description.value()->isEmpty();
    const bool hasPath = path.value().has_value() && !manifestText(*path.value()).isEmpty();
    return hasDescription || hasPath;
}

void ManifestScreenshot::toJson(QVManifestMap &map) const
{
    if (!isPresent()) {
        return;
    }
    description.toJson(map);
    path.toJson(map);
}

QString ManifestScreenshot::toString() const
{
    return description.toString() + QStringLiteral(", ") + path.toString();
}

void Screenshots::toJson(QVManifestMap &map) const
{
    if (!isPresent()) {
        return;
    }
    QVManifestList list;
    for (const ManifestScreenshot &screenshot : *value()) {
        QVManifestMap entry;
        // A screenshot that is not present leaves the entry empty. The empty map is still added,
        // so the list has one item per screenshot.
        screenshot.toJson(entry);
        list.push_back(std::move(entry));
    }
    map.insert(key(), std::move(list));
}

bool PlatformAsset::isPresent() const
{
    return path.value().has_value() && !platforms.isEmpty();
}

void PlatformAsset::toJson(QVManifestMap &map) const
{
    if (!isPresent()) {
        return;
    }
    map.insert(path.key(), *path.value());
    QVManifestList names;
    for (const QString &name : *platforms.value()) {
        names.push_back(name);
    }
    map.insert(platforms.key(), std::move(names));
}

QString PlatformAsset::toString() const
{
    return QStringLiteral("- ") + path.toString() + QStringLiteral("\n  ") + platforms.toString();
}

// Style and weight only qualify an asset, so without an asset value they are not written either.
void FontAsset::toJson(QVManifestMap &map) const
{
    if (!asset.value().has_value()) {
        return;
    }
    asset.toJson(map);
    style.toJson(map);
    weight.toJson(map);
}

QString FontAsset::toString() const
{
    return asset.toString() + QStringLiteral(", ") + style.toString() + QStringLiteral(", ")
        + weight.toString();
}

// Needs both a family and a font list, or the map stays unchanged. A font list that has a value
// but no items is written as an empty list.
void FontFamily::toJson(QVManifestMap &map) const
{
    if (!family.value().has_value() || !fonts.value().has_value()) {
        return;
    }
    family.toJson(map);
    QVManifestList list;
    for (const FontAsset &font : *fonts.value()) {
        QVManifestMap entry;
        font.toJson(entry);
        list.push_back(std::move(entry));
    }
    map.insert(fonts.key(), std::move(list));
}

QString FontFamily::toString() const
{
    return family.toString() + QStringLiteral(", ") + fonts.toString();
}

// The first two fields count as soon as they hold a value, whatever that value is.
bool ToolkitSection::hasContent() const
{
    return designFlag.value().has_value() || generate.value().has_value() || assets.isPresent()
        || platformAssets.isPresent() || fonts.isPresent();
}

void ToolkitSection::toJson(QVManifestMap &map) const
{
    if (!hasContent()) {
        return;
    }
    QVManifestMap section;
    designFlag.toJson(section);
    generate.toJson(section);
    // Plain assets and platform assets share the one "assets" list, the plain ones first.
    if (assets.isPresent() || platformAssets.isPresent()) {
        // Items differ in form: a plain asset is a text, a platform asset a map. One of each gives
        // a text followed by a map.
        QVManifestList list;
        if (assets.isPresent()) {
            for (const QUrl &address : *assets.value()) {
                list.push_back(manifestText(address));
            }
        }
        if (platformAssets.isPresent()) {
            for (const PlatformAsset &asset : *platformAssets.value()) {
                QVManifestMap entry;
                asset.toJson(entry);
                list.push_back(std::move(entry));
            }
        }
        section.insert(assets.key(), std::move(list));
    }
    if (fonts.isPresent()) {
        QVManifestList list;
        for (const FontFamily &family : *fonts.value()) {
            QVManifestMap entry;
            family.toJson(entry);
            list.push_back(std::move(entry));
        }
        section.insert(fonts.key(), std::move(list));
    }
    map.insert(key(), std::move(section));
}

QString ToolkitSection::toString() const
{
    const QStringList parts { designFlag.toString(), generate.toString(), assets.toString(),
        platformAssets.toString(), fonts.toString() };
    return key() + QStringLiteral(":\n") + parts.join(QLatin1Char('\n'));
}

// The display name alone decides for the whole section: with only a logo path set, toJson writes
// nothing.
bool MsixConfig::isPresent() const
{
    return display_name.value().has_value() && !display_name.value()->isEmpty();
}

namespace {

// The one list of fields behind both toJson and toString, and its order is the order of their
// output. A field left out here appears in neither. The fields have different value types, so the
// visitor must be callable with each of them, as a generic lambda is.
template <typename Visit> void forEachMsixEntry(const MsixConfig &config, Visit visit)
{
    visit(config.display_name);
    visit(config.publisher_display_name);
    visit(config.identity_name);
    visit(config.msix_version);
    visit(config.logo_path);
    visit(config.output_path);
    visit(config.output_name);
    visit(config.certificate_path);
    visit(config.certificate_password);
    visit(config.capabilities);
    visit(config.install_certificate);
}

} // namespace

void MsixConfig::toJson(QVManifestMap &map) const
{
    if (!isPresent()) {
        return;
    }
    QVManifestMap entries;
    forEachMsixEntry(*this, [&entries](const auto &entry) {
        if (!entry.isPresent()) {
            return;
        }
        // A key that is present without a value is kept as an empty text; only absent keys are
        // skipped above.
        if (entry.value().has_value()) {
            entries.insert(entry.key(), manifestJson(*entry.value()));
        } else {
            entries.insert(entry.key(), QString());
        }
    });
    map.insert(key(), std::move(entries));
}

QString MsixConfig::toString() const
{
    QString text = key() + QStringLiteral(":\n");
    forEachMsixEntry(*this, [&text](const auto &entry) {
        if (entry.isPresent()) {
            text += QStringLiteral("  ") + entry.toString() + QLatin1Char('\n');
        }
    });
    return text;
}

} // namespace qv
