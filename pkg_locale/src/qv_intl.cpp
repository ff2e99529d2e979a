#include <pkg_core/qv_exceptions.h>
#include <pkg_locale/qv_intl.h>

#include <QLocale>

namespace qv {

namespace {

struct IntlState
{
    std::optional<QString> defaultLocale;
    std::optional<QString> systemLocale;
    std::function<QString()> source;
};

IntlState &state()
{
    static IntlState s;
    return s;
}

QString platformLocaleName()
{
    // QLocale reads LC_ALL, LC_MESSAGES and LANG and drops the codeset and modifier, so an
    // environment of "en_US.UTF-8" gives "en_US" rather than a text that has to be cut up.
    return QLocale::system().name();
}

} // namespace

std::optional<QString> QVIntl::defaultLocale()
{
    return state().defaultLocale;
}

void QVIntl::setDefaultLocale(const std::optional<QString> &locale)
{
    state().defaultLocale = locale;
    QLocale::setDefault(locale ? QLocale(*locale) : QLocale::system());
}

QString QVIntl::systemLocale()
{
    return state().systemLocale.value_or(platformLocaleName());
}

QString QVIntl::findSystemLocale()
{
    const QString name = state().source ? state().source() : platformLocaleName();
    if (name.isEmpty()) {
        throw Exception(QStringLiteral("The system reports no locale."));
    }
    state().systemLocale = name;
    return name;
}

void QVIntl::setSystemLocaleSource(std::function<QString()> source)
{
    state().source = std::move(source);
    state().systemLocale.reset();
}

} // namespace qv
