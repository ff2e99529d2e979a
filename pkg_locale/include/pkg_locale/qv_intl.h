#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace qv {

// The process-wide locale of date and number formatting: a default locale that the locale model
// sets (none until then) and the system locale that the platform reports. Setting the default
// also makes it QLocale's default, so widgets created from then on format and translate in it.
// Window thread only.
class QVIntl
{
public:
    // The default locale, or none while none is set.
    static std::optional<QString> defaultLocale();

    // Sets the default locale ("nl_NL"); none clears it.
    static void setDefaultLocale(const std::optional<QString> &locale);

    // The system locale found last, else the platform's locale name.
    static QString systemLocale();

    // Asks the platform for its locale name (canonical, such as "en_US" for an environment of
    // "en_US.UTF-8"), keeps it as the system locale and returns it. Throws qv::Exception when
    // the platform gives none.
    static QString findSystemLocale();

    // Replaces where findSystemLocale() asks (tests); an empty function restores the platform.
    static void setSystemLocaleSource(std::function<QString()> source);
};

} // namespace qv
