/*
 * Supplies the runner's messages in Dutch as fixed texts, with a copy operation that works through
 * the base type.
 */
#include <pkg_simple_runner/simple_runner_text.h>

namespace qv {

QString SimpleRunnerTextNl::processingIsAborted() const
{
    return QStringLiteral(
        "Verwerking is afgebroken, de uitvoer kan onvolledig zijn (of verwijderd)!");
}

QString SimpleRunnerTextNl::brewOutdated() const
{
    return QStringLiteral("Overweeg het updaten van uw brew-afhankelijkheden door in een "
                          "terminal het commando `brew upgrade` uit te voeren...");
}

QString SimpleRunnerTextNl::sqlConnectorNotStarted() const
{
    return QStringLiteral(
        "Error: Kan de SQL service connector niet starten. Het adres is al in gebruik.");
}

std::unique_ptr<SimpleRunnerText> SimpleRunnerTextNl::clone() const
{
    // The copy is made as the Dutch class, which also keeps isDutch() true for it.
    return std::make_unique<SimpleRunnerTextNl>(*this);
}

} // namespace qv
