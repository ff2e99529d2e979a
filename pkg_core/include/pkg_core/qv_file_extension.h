#pragma once

#include <QString>

// Path utilities on files, which are plain path texts here. Every function goes through
// DirectoryExtension::pathSeparator() and therefore throws the QVPaths failures on first use.
namespace qv::FileExtension {

// The file's absolute, normalised path (see DirectoryExtension::resolvedPath).
QString resolvedPath(const QString &file);

// The separator the path itself uses: a backslash when it holds one (and the platform's is not
// a backslash), otherwise "/" when it holds a slash, otherwise the platform's separator.
QString getPathSeparator(const QString &file);

// The last segment of the path split at getPathSeparator; empty for a path ending in it.
QString getName(const QString &file);

// The text after the last "." of getName, or the empty text when the name has no ".".
QString getExtension(const QString &file);

// The folder's path, the separator and the file's path, with every doubled separator (left to
// right, without overlap) made single: withParent("f.txt", "/") is "/f.txt".
QString withParent(const QString &file, const QString &folder);

// A file in the same folder with the name less its last extension and the given extension
// ("log" or ".log"): /x/in.xlsx -> /x/in.log, /x/README -> /x/README.log, in.xlsx -> ./in.log.
QString changeExtension(const QString &file, const QString &extension);

// Deletes the file when it exists and gives true; otherwise (nothing there, or a folder) gives
// false and changes nothing.
// Throws FileSystemException when an existing file cannot be deleted.
bool deleteSyncIfExists(const QString &file);

} // namespace qv::FileExtension
