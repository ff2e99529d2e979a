#pragma once

#include <pkg_core/qv_text_lookup.h>

#include <QString>

#include <memory>

class QWidget;

namespace qv {

// The kit's own texts, one class per language.
class PkgWidgetsText
{
public:
    virtual ~PkgWidgetsText() = default;

    // The language code these texts are in: "en" or "nl".
    virtual QString localeName() const = 0;

    // The about box's title for an application: "About " and the title.
    virtual QString aboutTitle(const QString &title) const = 0;

    // Shown when the update check cannot reach the package server.
    virtual QString versionInfoFailed() const = 0;

    // The texts in the language of the widget's locale. Throws as lookupPkgWidgetsText does.
    static std::shared_ptr<const PkgWidgetsText> of(const QWidget *context);
};

class PkgWidgetsTextEn : public PkgWidgetsText
{
public:
    QString localeName() const override { return QStringLiteral("en"); }

    QString aboutTitle(const QString &title) const override
    {
        return QStringLiteral("About ") + title;
    }

    QString versionInfoFailed() const override
    {
        return QStringLiteral("Could not fetch version info");
    }
};

class PkgWidgetsTextNl : public PkgWidgetsText
{
public:
    QString localeName() const override { return QStringLiteral("nl"); }

    QString aboutTitle(const QString &title) const override
    {
        return QStringLiteral("Over ") + title;
    }

    QString versionInfoFailed() const override
    {
        return QStringLiteral("Kan versie informatie niet ophalen");
    }
};

// Loads the kit's texts for a locale.
class PkgWidgetsTextDelegate
{
public:
    // True for the languages "en" and "nl", whatever the country.
    static bool isSupported(const LocaleName &locale);

    static std::shared_ptr<const PkgWidgetsText> load(const LocaleName &locale);

    static bool shouldReload() { return false; }
};

namespace pkg_widgets_text {

// A new PkgWidgetsTextEn for "en", PkgWidgetsTextNl for "nl" (the country plays no part). Throws
// qv::Exception "PkgWidgetsText.delegate failed to load unsupported locale \"<locale>\"."
// for any other language.
std::shared_ptr<const PkgWidgetsText> lookupPkgWidgetsText(const LocaleName &locale);

} // namespace pkg_widgets_text

} // namespace qv
