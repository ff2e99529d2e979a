#pragma once

#include <QString>

namespace qv::DirectoryExtension {

// The platform's path separator ("/"). Resolves the well-known folders first (QVPaths::ensure),
// so it throws what that throws; every path utility goes through it.
QString pathSeparator();

// The folder's absolute, normalised path: a relative path is placed after the working folder;
// "." and empty segments go; each ".." removes itself and the segment before it, and a ".."
// with nothing before it stays ("/../a" stays "/../a", "/../../a" gives "/a").
QString resolvedPath(const QString &directory);

// The folder at resolvedPath (paths are plain texts here, so the same text).
QString resolvedDir(const QString &directory);

// The parent folder by the platform's rule: the path up to its last separator (trailing
// separators ignored), "/" for an entry of the root folder, "." for a bare name.
QString parentOf(const QString &path);

} // namespace qv::DirectoryExtension
