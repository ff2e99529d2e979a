#pragma once

#include <pkg_core/qv_text_lookup.h>

#include <QString>

#include <memory>

namespace qv {

// The shell's user-facing words. Two language classes implement it; the class tells the
// language, also for a copy that travelled to the background worker with the worker parameters.
class SimpleRunnerText
{
public:
    virtual ~SimpleRunnerText() = default;

    virtual QString addToQueue() const = 0;
    virtual QString tasks() const = 0;
    virtual QString startProcessing() const = 0;
    virtual QString abortProcessing() const = 0;
    virtual QString ready() const = 0;
    virtual QString error() const = 0;
    virtual QString completedWithErrors() const = 0;
    virtual QString completedWithWarnings() const = 0;
    virtual QString processingIsAborted() const = 0;
    virtual QString brewOutdated() const = 0;
    virtual QString sqlConnectorNotStarted() const = 0;

    // Logged when the side file of a chosen input cannot be read as form parameters; the
    // chosen file is used without them.
    virtual QString sideFileUnreadable(
        const QString &sideFile, const QString &reason, const QString &input) const = 0;

    // Logged when the side file of a chosen input names another input; that entry is ignored.
    virtual QString sideFileNamesOtherInput(
        const QString &sideFile, const QString &other, const QString &input) const = 0;

    // Names that assistive technology reads for controls without a visible text.
    virtual QString queueList() const = 0;
    virtual QString removeTask(const QString &taskName) const = 0;
    virtual QString progressSteps() const = 0;
    virtual QString processing() const = 0;
    virtual QString progress() const = 0;
    virtual QString stepProgress() const = 0;

    // The language code of the class: "en" or "nl".
    virtual QString localeName() const = 0;

    // A copy of the same language class.
    virtual std::unique_ptr<SimpleRunnerText> clone() const = 0;

    // Whether the texts are the Dutch ones (decided by the class, never by a field).
    bool isDutch() const;
};

class SimpleRunnerTextEn final : public SimpleRunnerText
{
public:
    QString addToQueue() const override { return QStringLiteral("Add to queue"); }

    QString tasks() const override { return QStringLiteral("Tasks: "); }

    QString startProcessing() const override { return QStringLiteral("Start processing"); }

    QString abortProcessing() const override { return QStringLiteral("Abort processing"); }

    QString ready() const override { return QStringLiteral("Ready"); }

    QString error() const override { return QStringLiteral("Error"); }

    QString completedWithErrors() const override { return QStringLiteral("Completed with errors"); }

    QString completedWithWarnings() const override
    {
        return QStringLiteral("Completed with warnings");
    }

    QString processingIsAborted() const override;
    QString brewOutdated() const override;
    QString sqlConnectorNotStarted() const override;
    QString sideFileUnreadable(
        const QString &sideFile, const QString &reason, const QString &input) const override;
    QString sideFileNamesOtherInput(
        const QString &sideFile, const QString &other, const QString &input) const override;

    QString queueList() const override { return QStringLiteral("Queue"); }

    QString removeTask(const QString &taskName) const override
    {
        return QStringLiteral("Remove %1 from the queue").arg(taskName);
    }

    QString progressSteps() const override { return QStringLiteral("Progress steps"); }

    QString processing() const override { return QStringLiteral("Processing"); }

    QString progress() const override { return QStringLiteral("Progress"); }

    QString stepProgress() const override { return QStringLiteral("Progress of the step"); }

    QString localeName() const override { return QStringLiteral("en"); }

    std::unique_ptr<SimpleRunnerText> clone() const override;
};

class SimpleRunnerTextNl final : public SimpleRunnerText
{
public:
    QString addToQueue() const override { return QStringLiteral("Taak toevoegen"); }

    QString tasks() const override { return QStringLiteral("Taken: "); }

    QString startProcessing() const override { return QStringLiteral("Start verwerking"); }

    QString abortProcessing() const override { return QStringLiteral("Stop verwerking"); }

    QString ready() const override { return QStringLiteral("Klaar"); }

    QString error() const override { return QStringLiteral("Fout"); }

    QString completedWithErrors() const override { return QStringLiteral("Voltooid met fouten"); }

    QString completedWithWarnings() const override
    {
        return QStringLiteral("Voltooid met waarschuwingen");
    }

    QString processingIsAborted() const override;
    QString brewOutdated() const override;
    QString sqlConnectorNotStarted() const override;
    QString sideFileUnreadable(
        const QString &sideFile, const QString &reason, const QString &input) const override;
    QString sideFileNamesOtherInput(
        const QString &sideFile, const QString &other, const QString &input) const override;

    QString queueList() const override { return QStringLiteral("Wachtrij"); }

    QString removeTask(const QString &taskName) const override
    {
        return QStringLiteral("%1 uit de wachtrij verwijderen").arg(taskName);
    }

    QString progressSteps() const override { return QStringLiteral("Voortgangsstappen"); }

    QString processing() const override { return QStringLiteral("Bezig met verwerken"); }

    QString progress() const override { return QStringLiteral("Voortgang"); }

    QString stepProgress() const override { return QStringLiteral("Voortgang van de stap"); }

    QString localeName() const override { return QStringLiteral("nl"); }

    std::unique_ptr<SimpleRunnerText> clone() const override;
};

// New texts for a locale: language "en" gives English, "nl" Dutch; the country plays no part.
// Throws qv::Exception, whose message begins with
// "SimpleRunnerText.delegate failed to load unsupported locale " and the locale in double
// quotation marks, for any other language.
std::shared_ptr<const SimpleRunnerText> lookupSimpleRunnerText(const LocaleName &locale);

// Whether the delegate of these texts supports the locale ("en" and "nl").
bool isSimpleRunnerTextSupported(const LocaleName &locale);

} // namespace qv
