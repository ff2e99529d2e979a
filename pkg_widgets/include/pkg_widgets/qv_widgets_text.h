#pragma once

#include <QString>

#include <memory>

class QWidget;

namespace qv {

// The texts of the about box and its licence page, the footer's package link and the log
// viewer, one class per language; the language follows the widget's locale (Dutch for any
// locale but English).
class QVWidgetsText
{
public:
    virtual ~QVWidgetsText() = default;

    // The legal line under the application's name: the build year and the title.
    virtual QString legalese(const QString &year, const QString &title) const = 0;
    virtual QString viewLicenses() const = 0;
    virtual QString close() const = 0;
    virtual QString licensesTitle() const = 0;
    virtual QString packageServerPage() const = 0;
    virtual QString scrollToTop() const = 0;
    // The log viewer's name for accessibility, and how it describes its content.
    virtual QString logViewer() const = 0;
    virtual QString logEntries(qsizetype count) const = 0;

    static std::shared_ptr<const QVWidgetsText> of(const QWidget *context);
};

class QVWidgetsTextEn : public QVWidgetsText
{
public:
    QString legalese(const QString &year, const QString &title) const override
    {
        return QStringLiteral("© %1 %2").arg(year, title);
    }

    QString viewLicenses() const override { return QStringLiteral("View licenses"); }

    QString close() const override { return QStringLiteral("Close"); }

    QString licensesTitle() const override { return QStringLiteral("Licenses"); }

    QString packageServerPage() const override
    {
        return QStringLiteral("This application on the package server");
    }

    QString scrollToTop() const override { return QStringLiteral("Scroll to the top"); }

    QString logViewer() const override { return QStringLiteral("Log"); }

    QString logEntries(qsizetype count) const override
    {
        return count == 1 ? QStringLiteral("1 entry") : QStringLiteral("%1 entries").arg(count);
    }
};

class QVWidgetsTextNl : public QVWidgetsText
{
public:
    QString legalese(const QString &year, const QString &title) const override
    {
        return QStringLiteral("© %1 %2").arg(year, title);
    }

    QString viewLicenses() const override { return QStringLiteral("Licenties bekijken"); }

    QString close() const override { return QStringLiteral("Sluiten"); }

    QString licensesTitle() const override { return QStringLiteral("Licenties"); }

    QString packageServerPage() const override
    {
        return QStringLiteral("Deze applicatie op de pakketserver");
    }

    QString scrollToTop() const override { return QStringLiteral("Naar boven"); }

    QString logViewer() const override { return QStringLiteral("Logboek"); }

    QString logEntries(qsizetype count) const override
    {
        return count == 1 ? QStringLiteral("1 regel") : QStringLiteral("%1 regels").arg(count);
    }
};

} // namespace qv
