#pragma once

#include <QString>

#include <optional>

namespace qv {

// Text preferences of the user over QSettings. Every call opens a fresh QSettings, so values
// written by one call are seen by the next. By default the store is the application's native
// one (organisation and application name of QCoreApplication, the application name standing in
// for an organisation that is not set); setLocation() puts an INI file in its place.
class QVPreferences
{
public:
    // The text stored under `key`, or no value when nothing is stored there.
    static std::optional<QString> getString(const QString &key);

    // Stores `value` under `key` and writes it through. Throws qv::Exception naming the key and
    // the store when the store cannot be written.
    static void set(const QString &key, const QString &value);

    // Uses the INI file `path` as the store from now on; an empty path restores the default.
    static void setLocation(const QString &path);

    // The INI file in use, or empty for the default store.
    static QString location();

    // Where the store in use keeps its values.
    static QString storeFileName();
};

} // namespace qv
