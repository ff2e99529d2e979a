/*
 * Builds a QLocale from the outer parts of a locale text: "zh_Hant_TW" gives "zh_TW".
 */
#include <pkg_locale/qv_locale_info.h>

namespace qv {

QLocale QVLocaleInfo::toLocale() const
{
    const QString language = code.section(QLatin1Char('_'), 0, 0);
    const QString country = code.section(QLatin1Char('_'), -1, -1);
    return QLocale(language + QLatin1Char('_') + country);
}

} // namespace qv
