/*
 * Supplies the runner's messages in English as fixed texts, plus a copy operation for holders that
 * know only the base type.
 */
#include <pkg_simple_runner/simple_runner_text.h>

namespace qv {

QString SimpleRunnerTextEn::processingIsAborted() const
{
    return QStringLiteral("Processing is aborted, output may be incomplete (or removed)!");
}

QString SimpleRunnerTextEn::brewOutdated() const
{
    return QStringLiteral("Please consider updating your brew dependencies in a terminal with "
                          "the `brew upgrade` command...");
}

QString SimpleRunnerTextEn::sqlConnectorNotStarted() const
{
    return QStringLiteral("Error: Cannot start SQL service connector. Address already in use.");
}

std::unique_ptr<SimpleRunnerText> SimpleRunnerTextEn::clone() const
{
    // Copies as the concrete type, so the result keeps these English overrides.
    return std::make_unique<SimpleRunnerTextEn>(*this);
}

} // namespace qv
