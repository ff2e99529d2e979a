/*
 * Keeps string preferences in a QSettings that is opened afresh for each call, so a changed
 * location takes effect at the next call. An empty location selects the platform's native per-user
 * store, any other path an INI file. A missing key comes back as an empty optional, while a failed
 * write is thrown as an exception.
 */
#include <pkg_core/qv_exceptions.h>
#include <pkg_core/qv_replaceable.h>
#include <pkg_core_ui/qv_preferences.h>

#include <QCoreApplication>
#include <QSettings>

#include <memory>

namespace qv {

namespace {

QVReplaceable<QString> &locationPath()
{
    static QVReplaceable<QString> path;
    return path;
}

std::unique_ptr<QSettings> openStore()
{
    const QString path = QVPreferences::location();
    if (path.isEmpty()) {
        // QSettings refuses to read or write without an organisation; the application's own
        // name stands in for one that start-up has not set.
        const QString application = QCoreApplication::applicationName();
        QString organization = QCoreApplication::organizationName();
        if (organization.isEmpty()) {
            organization = application;
        }
        return std::make_unique<QSettings>(
            QSettings::NativeFormat, QSettings::UserScope, organization, application);
    }
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

} // namespace

std::optional<QString> QVPreferences::getString(const QString &key)
{
    auto store = openStore();
    // The check keeps a key stored with an empty string apart from one that was never stored.
    if (!store->contains(key)) {
        return std::nullopt;
    }
    return store->value(key).toString();
}

void QVPreferences::set(const QString &key, const QString &value)
{
    auto store = openStore();
    store->setValue(key, value);
    // setValue() changes memory first; sync() writes it out now, so that status() can report a
    // failure of this write.
    store->sync();
    if (store->status() != QSettings::NoError) {
        throw Exception(
            QStringLiteral("Cannot store the preference '%1' in %2.").arg(key, store->fileName()));
    }
}

void QVPreferences::setLocation(const QString &path)
{
    locationPath().set(path);
}

QString QVPreferences::storeFileName()
{
    return openStore()->fileName();
}

QString QVPreferences::location()
{
    return locationPath().get();
}

} // namespace qv
