#pragma once

#include <QString>

#include <optional>

// Small bridges to the foundation's utilities, kept in one place for this package.
namespace qv::runner {

// A new version-4 UUID in its 36-character text form.
QString newId();

// The absolute, normalised path of a file.
QString resolvedPath(const QString &path);

// The file in the same folder with the last extension replaced ("/x/in.xlsx", "log" gives
// "/x/in.log").
QString changeExtension(const QString &path, const QString &extension);

// Deletes the file when it exists; throws the file system's error when it cannot.
bool deleteIfExists(const QString &path);

// The user name, or no value.
std::optional<QString> userName();

// The machine's host name.
QString hostName();

// The operating system's name as the platform gives it ("macos", "linux", "windows").
QString operatingSystem();

} // namespace qv::runner
