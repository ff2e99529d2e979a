/*
 * Turns dependencies back into manifest entries. A dependency puts a scalar or a small nested map
 * under its own key, with an explicit null where no value is set. The section gathers these into
 * one map, ordered by sort key instead of list order, and adds that map to the caller's.
 */
#include <pkg_manifest/qv_dependency.h>

namespace qv {

void HostedDependency::toJson(QVManifestMap &map) const
{
    const QVManifestValue constraint =
        value().has_value() ? QVManifestValue(manifestText(*value())) : QVManifestValue();
    // With a server address the constraint moves into a nested map, as "version" after what hosted
    // writes; without one it stands alone, as in foo: ^1.0.0.
    if (hosted.isPresent()) {
        QVManifestMap form;
        hosted.toJson(form);
        form.insert(QStringLiteral("version"), constraint);
        map.insert(key(), std::move(form));
    } else {
        map.insert(key(), constraint);
    }
}

void SdkDependency::toJson(QVManifestMap &map) const
{
    QVManifestMap form;
    form.insert(
        manifestKitKey(), value().has_value() ? QVManifestValue(*value()) : QVManifestValue());
    map.insert(key(), std::move(form));
}

void PathDependency::toJson(QVManifestMap &map) const
{
    QVManifestMap form;
    form.insert(QStringLiteral("path"),
        value().has_value() ? QVManifestValue(manifestText(*value())) : QVManifestValue());
    map.insert(key(), std::move(form));
}

void GitDependency::toJson(QVManifestMap &map) const
{
    const QVManifestValue url =
        value().has_value() ? QVManifestValue(manifestText(*value())) : QVManifestValue();
    QVManifestMap form;
    // The bare address is enough only while neither ref nor path is present; either one forces the
    // form {git: {url: ..., ref: ...}}.
    if (!ref.isPresent() && !path.isPresent()) {
        form.insert(QStringLiteral("git"), url);
    } else {
        QVManifestMap longForm;
        longForm.insert(QStringLiteral("url"), url);
        ref.toJson(longForm);
        path.toJson(longForm);
        form.insert(QStringLiteral("git"), std::move(longForm));
    }
    map.insert(key(), std::move(form));
}

void DependencySection::toJson(QVManifestMap &map) const
{
    if (!isPresent()) {
        return;
    }
    std::vector<const Dependency *> ordered;
    for (const std::unique_ptr<Dependency> &dependency : *value()) {
        ordered.push_back(dependency.get());
    }
    // Pointers are sorted because the const section owns its dependencies; stability keeps list
    // order among equal sort keys.
    std::stable_sort(ordered.begin(), ordered.end(),
        [](const Dependency *a, const Dependency *b) { return a->sortKey() < b->sortKey(); });
    QVManifestMap section;
    for (const Dependency *dependency : ordered) {
        dependency->toJson(section);
    }
    map.insert(key(), std::move(section));
}

} // namespace qv
