#pragma once

#include <QString>

#include <utility>
#include <vector>

namespace qv {

// The four texts of the feedback overlay, one class per language.
class FeedbackLocalizations
{
public:
    virtual ~FeedbackLocalizations() = default;

    // The sheet's prompt above the note field.
    virtual QString feedbackDescriptionText() const = 0;
    virtual QString submitButtonText() const = 0;
    virtual QString draw() const = 0;
    virtual QString navigate() const = 0;

    // The language code of the class ("en", "de", ...).
    virtual QString languageCode() const = 0;

    // Whether the language is written right to left.
    bool isRightToLeft() const;
};

// Chooses the overlay's texts from a locale by its language code alone; languages it has no
// texts for get English.
class GlobalFeedbackLocalizationsDelegate
{
public:
    GlobalFeedbackLocalizationsDelegate();

    // Always true. A language without texts of its own first writes "The locale <locale> is not
    // supported, falling back to english translations" to the debug printer.
    bool isSupported(const QString &locale) const;

    // The texts for the locale's canonical language code, or the English texts. `locale` is a
    // name such as "pt_BR", "zh-Hant-TW" or "iw".
    const FeedbackLocalizations &load(const QString &locale) const;

    bool shouldReload() const { return false; }

    QString toString() const
    {
        return QStringLiteral("DefaultFeedbackLocalizations.delegate(en_EN)");
    }

    // The supported languages in their fixed order.
    const std::vector<std::pair<QString, const FeedbackLocalizations *>> &supportedLocales() const
    {
        return m_supportedLocales;
    }

private:
    const FeedbackLocalizations *find(const QString &locale) const;

    std::vector<std::pair<QString, const FeedbackLocalizations *>> m_supportedLocales;
};

} // namespace qv
