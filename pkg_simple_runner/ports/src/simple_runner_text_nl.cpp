/*
 * The Dutch wording of the same messages, with the same arguments in the same marker order as the
 * English class, so callers can use either through the base type.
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

QString SimpleRunnerTextNl::sideFileUnreadable(
    const QString &sideFile, const QString &reason, const QString &input) const
{
    // With p.json, "leeg" and q.sql the line names p.json as unreadable, gives "leeg" in brackets
    // and says q.sql is used.
    return QStringLiteral("Fout: de formulierparameters in %1 kunnen niet gelezen worden (%2); %3 "
                          "wordt zonder ze gebruikt.")
        .arg(sideFile, reason, input);
}

QString SimpleRunnerTextNl::sideFileNamesOtherInput(
    const QString &sideFile, const QString &other, const QString &input) const
{
    // %2 is the file that is ignored and %3 the one that stays in use; swapping them would reverse
    // the message.
    return QStringLiteral("Waarschuwing: de formulierparameters in %1 noemen een ander "
                          "invoerbestand, %2; dat wordt genegeerd en %3 blijft de invoer.")
        .arg(sideFile, other, input);
}

std::unique_ptr<SimpleRunnerText> SimpleRunnerTextNl::clone() const
{
    // The copy keeps its run-time type, on which isDutch() depends.
    return std::make_unique<SimpleRunnerTextNl>(*this);
}

} // namespace qv
