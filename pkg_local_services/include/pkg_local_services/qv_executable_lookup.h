#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace qv {

// The folders in which the local services look for their programs, in three search paths
// (colon-separated folder lists). The defaults are the fixed folders where a package manager
// installs programs and the process's own PATH; tests replace them with folders of fake programs.
struct QVSearchPaths
{
    // Searched first by the standard look-up.
    QString fixedSearchPath;
    // Searched first by the package manager's look-up.
    QString brewSearchPath;
    // The process's own search path; the default reads PATH at every look-up.
    std::optional<QString> processSearchPath;
};

// Finds executables by file name. Only absolute folders count: an empty entry or "." in a search
// path is skipped, so the working folder never supplies a program. Thread-safe.
class QVExecutableLookup
{
public:
    static const QString
        kFixedSearchPath; // "/usr/local/bin:/opt/homebrew/bin:/home/linuxbrew/.linuxbrew/bin"
    static const QString kBrewSearchPath; // "/usr/local/bin:/opt/homebrew/bin"

    // The search paths in force.
    static QVSearchPaths searchPaths();

    // Replaces the search paths for the whole process (tests); nullopt restores the defaults.
    static void setSearchPaths(std::optional<QVSearchPaths> paths);

    // The absolute folders of a search path, in order, each once.
    static QStringList folders(const QString &searchPath);

    // The full path of the first executable file named `name` in `folders`, or "" when none.
    static QString find(const QString &name, const QStringList &folders);

    // The fixed folders first, then the process's own search path.
    static QString standard(const QString &name);

    // The package manager's two folders first, then the process's own search path.
    static QString brew(const QString &name);

    // The process's own search path alone; when that finds nothing, the standard look-up.
    static QString ownFirst(const QString &name);

    // The folders of the process's own search path.
    static QStringList processFolders();
};

} // namespace qv
