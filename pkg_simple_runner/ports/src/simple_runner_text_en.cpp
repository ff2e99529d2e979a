/*
 * The English wording of the runner's messages, built afresh on each call from fixed literals and,
 * for the side-file messages, the names passed in.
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

QString SimpleRunnerTextEn::sideFileUnreadable(
    const QString &sideFile, const QString &reason, const QString &input) const
{
    // One arg() call with three values fills the markers in a single pass, so a "%2" inside a file
    // name stays as it is; chained calls would replace it.
    return QStringLiteral(
        "Error: the form parameters in %1 cannot be read (%2); %3 is used without them.")
        .arg(sideFile, reason, input);
}

QString SimpleRunnerTextEn::sideFileNamesOtherInput(
    const QString &sideFile, const QString &other, const QString &input) const
{
    return QStringLiteral("Warning: the form parameters in %1 name another input file, %2; it is "
                          "ignored and %3 stays the input.")
        .arg(sideFile, other, input);
}

std::unique_ptr<SimpleRunnerText> SimpleRunnerTextEn::clone() const
{
    // Copies the concrete class, so a caller that holds only the base type still gets English
    // texts.
    return std::make_unique<SimpleRunnerTextEn>(*this);
}

} // namespace qv
