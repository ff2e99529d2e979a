/*
 * Parses a version text with one anchored pattern and compares its three numbers with the bound as
 * a tuple, so that a pre-release tag matters just when they are equal.
 */
#include "qv_semantic_version_p.h"

#include <QRegularExpression>

#include <stdexcept>
#include <tuple>

namespace qv::detail {

bool versionLowerThan(const QString &text, int major, int minor, int patch)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(\A(\d+)\.(\d+)\.(\d+)(-[0-9A-Za-z.-]+)?(\+[0-9A-Za-z.-]+)?\z)"));
    const auto match = pattern.match(text);
    if (!match.hasMatch()) {
        throw std::invalid_argument("Could not parse \"" + text.toStdString() + "\".");
    }
    const auto version = std::make_tuple(match.captured(1).toInt(), match.captured(2).toInt(),
                                         match.captured(3).toInt());
    const auto bound = std::make_tuple(major, minor, patch);
    // With the bound 2.1.0, 2.0.9 is lower here; 2.1.0-rc1 ties and is lower by its tag; 2.1.0+b5
    // ties and is not.
    if (version != bound) {
        return version < bound;
    }
    // A pre-release comes before its release.
    return match.hasCaptured(4) && !match.captured(4).isEmpty();
}

} // namespace qv::detail
