#pragma once

#include <pkg_core/qv_language_code.h>

#include <QLocale>
#include <QString>

#include <memory>
#include <type_traits>
#include <utility>

namespace qv {

// The locale a text look-up is asked for: a name such as "nl_BE", "en-US" or "iw", or a QLocale
// (taken by its name()). Both convert implicitly so that every look-up has this one argument
// type whichever form its caller holds; an error quotes the name as given.
class LocaleName
{
public:
    LocaleName(QString name)
        : m_name(std::move(name))
    { }

    LocaleName(const QLocale &locale)
        : m_name(locale.name())
    { }

    const QString &name() const { return m_name; }

    // canonicalLanguageCode() of the name.
    QString languageCode() const { return canonicalLanguageCode(m_name); }

private:
    QString m_name;
};

// Throws qv::Exception "<family>.delegate failed to load unsupported locale \"<name>\"." followed,
// when `note` is given, by a blank and the note.
[[noreturn]] void throwUnsupportedLocale(
    const char *family, const LocaleName &locale, const char *note = nullptr);

// The look-up of a family of texts (an interface with one class per language): chooses by the
// locale's language code alone (canonicalLanguageCode(); the country plays no part), trying the
// language classes in the order given. Each class names its code by localeName().
template <typename Texts, typename... Languages> class TextLookup
{
    static_assert((std::is_base_of_v<Texts, Languages> && ...));

public:
    // `family` names the texts in the error ("PkgWidgetsText"); `note` ends the error's text.
    constexpr explicit TextLookup(const char *family, const char *note = nullptr)
        : m_family(family)
        , m_note(note)
    { }

    // True when one of the language classes has the locale's language.
    bool isSupported(const LocaleName &locale) const
    {
        const QString code = locale.languageCode();
        return ((Languages().localeName() == code) || ...);
    }

    // A new text object of the locale's language. Throws as throwUnsupportedLocale() for any
    // other language.
    std::shared_ptr<const Texts> operator()(const LocaleName &locale) const
    {
        const QString code = locale.languageCode();
        std::shared_ptr<const Texts> texts;
        (void)((Languages().localeName() == code
                   && (texts = std::make_shared<const Languages>(), true))
            || ...);
        if (!texts) {
            throwUnsupportedLocale(m_family, locale, m_note);
        }
        return texts;
    }

private:
    const char *m_family;
    const char *m_note;
};

} // namespace qv
