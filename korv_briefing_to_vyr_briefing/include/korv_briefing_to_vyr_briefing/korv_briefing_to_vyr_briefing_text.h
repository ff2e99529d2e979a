#pragma once

#include <pkg_core/qv_text_lookup.h>

#include <QString>

#include <memory>

class QWidget;

namespace qv {

// The application's own words, one class per language; the words of the job-runner shell are
// in SimpleRunnerText. Window side only.
class KorvBriefingToVyrBriefingText
{
public:
    virtual ~KorvBriefingToVyrBriefingText() = default;

    // The hint of the briefing selector: its title while no file is chosen and its button's
    // tooltip.
    virtual QString selectBriefingHint() const = 0;

    // "en" or "nl".
    virtual QString localeName() const = 0;

    // The texts for the language in use (the QVLocaleModel above the context, else the
    // context's locale), loaded by the application's text delegate provided above the context.
    // Throws when no delegate is provided there (a programming error) or when the delegate does not
    // support the locale.
    static std::shared_ptr<const KorvBriefingToVyrBriefingText> of(const QWidget *context);
};

class KorvBriefingToVyrBriefingTextEn final : public KorvBriefingToVyrBriefingText
{
public:
    QString selectBriefingHint() const override
    {
        return QStringLiteral("Select korv briefing file");
    }

    QString localeName() const override { return QStringLiteral("en"); }
};

class KorvBriefingToVyrBriefingTextNl final : public KorvBriefingToVyrBriefingText
{
public:
    QString selectBriefingHint() const override { return QStringLiteral("Selecteer een briefing"); }

    QString localeName() const override { return QStringLiteral("nl"); }
};

// A new text object for the locale's language ("en" or "nl", whatever the country; deprecated
// language codes are taken in their current form). Throws qv::Exception naming the locale for
// any other language.
std::shared_ptr<const KorvBriefingToVyrBriefingText> lookupKorvBriefingToVyrBriefingText(
    const LocaleName &locale);

// The application's text delegate: stateless, provided at the application's root
// (QVProvider<KorvBriefingToVyrBriefingTextDelegate>) ahead of the shell's texts.
class KorvBriefingToVyrBriefingTextDelegate
{
public:
    // True when the locale's language is English or Dutch.
    bool isSupported(const LocaleName &locale) const;

    // A new text object for a supported locale (lookupKorvBriefingToVyrBriefingText).
    std::shared_ptr<const KorvBriefingToVyrBriefingText> load(const LocaleName &locale) const;

    // The texts never change, so a rebuilt list of delegates never loads them again.
    bool shouldReload(const KorvBriefingToVyrBriefingTextDelegate & /*old*/) const { return false; }
};

} // namespace qv
