/*
 * Resolves a program name to the path of the first matching executable in an ordered list of
 * folders. A colon-separated search path is split into absolute folders, two lists are joined
 * without duplicates, and find walks the result. The public look-ups differ in which folders they
 * try first. Paths given to setSearchPaths take the place of the built-in ones.
 */
#include <pkg_core/qv_replaceable.h>
#include <pkg_local_services/qv_executable_lookup.h>

#include <QDir>
#include <QFileInfo>

namespace qv {

const QString QVExecutableLookup::kFixedSearchPath =
    QStringLiteral("/usr/local/bin:/opt/homebrew/bin:/home/linuxbrew/.linuxbrew/bin");
const QString QVExecutableLookup::kBrewSearchPath =
    QStringLiteral("/usr/local/bin:/opt/homebrew/bin");

namespace {

QVReplaceable<std::optional<QVSearchPaths>> &replacedPaths()
{
    static QVReplaceable<std::optional<QVSearchPaths>> paths;
    return paths;
}

// A folder in both lists keeps its place in the first, so it is searched once, at the higher
// priority.
QStringList concat(QStringList first, const QStringList &second)
{
    for (const auto &folder : second) {
        if (!first.contains(folder)) {
            first.append(folder);
        }
    }
    return first;
}

} // namespace

QVSearchPaths QVExecutableLookup::searchPaths()
{
    if (auto paths = replacedPaths().get()) {
        return *paths;
    }
    return QVSearchPaths { kFixedSearchPath, kBrewSearchPath, std::nullopt };
}

void QVExecutableLookup::setSearchPaths(std::optional<QVSearchPaths> paths)
{
    replacedPaths().set(std::move(paths));
}

// For example, "/a::bin:/b:/a" gives "/a" and "/b".
QStringList QVExecutableLookup::folders(const QString &searchPath)
{
    QStringList result;
    for (const auto &entry : searchPath.split(QLatin1Char(':'))) {
        // A relative entry ("", ".", "bin") would make the working folder supply programs.
        if (entry.isEmpty() || !QDir::isAbsolutePath(entry)) {
            continue;
        }
        if (!result.contains(entry)) {
            result.append(entry);
        }
    }
    return result;
}

QString QVExecutableLookup::find(const QString &name, const QStringList &folders)
{
    // A name with a slash could lead out of the listed folders, so it finds nothing.
    if (name.isEmpty() || name.contains(QLatin1Char('/'))) {
        return {};
    }
    for (const auto &folder : folders) {
        QString candidate =
            folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
        QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable()) {
            return candidate;
        }
    }
    return {};
}

QStringList QVExecutableLookup::processFolders()
{
    // A process search path that is set but empty means no folders; only an unset one falls back
    // to PATH.
    auto paths = searchPaths();
    return folders(
        paths.processSearchPath ? *paths.processSearchPath : qEnvironmentVariable("PATH"));
}

QString QVExecutableLookup::standard(const QString &name)
{
    return find(name, concat(folders(searchPaths().fixedSearchPath), processFolders()));
}

QString QVExecutableLookup::brew(const QString &name)
{
    return find(name, concat(folders(searchPaths().brewSearchPath), processFolders()));
}

QString QVExecutableLookup::ownFirst(const QString &name)
{
    // The fallback brings in the fixed folders, which the process's own path may lack.
    auto own = find(name, processFolders());
    return own.isEmpty() ? standard(name) : own;
}

} // namespace qv
