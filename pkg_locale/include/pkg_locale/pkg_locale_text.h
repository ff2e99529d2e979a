#pragma once

#include <pkg_core/qv_text_lookup.h>

#include <QString>

#include <memory>

class QWidget;

namespace qv {

// The locale package's texts, one class per language. The package shows no text of its own;
// the classes say which language was loaded.
class PkgLocaleText
{
public:
    virtual ~PkgLocaleText() = default;

    // "en" or "nl".
    virtual QString localeName() const = 0;

    // The texts in the language of the widget's locale. Throws as lookupPkgLocaleText does.
    static std::shared_ptr<const PkgLocaleText> of(const QWidget *context);
};

class PkgLocaleTextEn : public PkgLocaleText
{
public:
    QString localeName() const override { return QStringLiteral("en"); }
};

class PkgLocaleTextNl : public PkgLocaleText
{
public:
    QString localeName() const override { return QStringLiteral("nl"); }
};

// Loads the package's texts for a locale.
class PkgLocaleTextDelegate
{
public:
    // True for the languages "en" and "nl" (deprecated codes first take their current form).
    static bool isSupported(const LocaleName &locale);

    static std::shared_ptr<const PkgLocaleText> load(const LocaleName &locale);

    static bool shouldReload() { return false; }
};

// A new PkgLocaleTextEn for "en", PkgLocaleTextNl for "nl"; the country plays no part. Throws
// qv::Exception "PkgLocaleText.delegate failed to load unsupported locale \"<locale>\"." for any
// other language.
std::shared_ptr<const PkgLocaleText> lookupPkgLocaleText(const LocaleName &locale);

} // namespace qv
