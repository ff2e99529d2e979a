#pragma once

#include <QString>

namespace qv::detail {

// Whether `text`, read as a semantic version (major.minor.patch, optional pre-release and build),
// is lower than major.minor.patch. Throws std::invalid_argument when it is no semantic version.
bool versionLowerThan(const QString &text, int major, int minor, int patch);

} // namespace qv::detail
