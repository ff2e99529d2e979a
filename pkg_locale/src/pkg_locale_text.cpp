#include <pkg_core/qv_exceptions.h>
#include <pkg_locale/pkg_locale_text.h>
#include <pkg_widgets/pkg_widgets_text.h>

#include <QWidget>

namespace qv {

bool PkgLocaleTextDelegate::isSupported(const QString &locale)
{
    const QString language = canonicalLanguageCode(locale);
    return language == QLatin1String("en") || language == QLatin1String("nl");
}

std::shared_ptr<const PkgLocaleText> PkgLocaleTextDelegate::load(const QString &locale)
{
    return lookupPkgLocaleText(locale);
}

std::shared_ptr<const PkgLocaleText> PkgLocaleText::of(const QWidget *context)
{
    return lookupPkgLocaleText(context->locale().name());
}

std::shared_ptr<const PkgLocaleText> lookupPkgLocaleText(const QString &locale)
{
    const QString language = canonicalLanguageCode(locale);
    if (language == QLatin1String("en")) {
        static const auto en = std::make_shared<const PkgLocaleTextEn>();
        return en;
    }
    if (language == QLatin1String("nl")) {
        static const auto nl = std::make_shared<const PkgLocaleTextNl>();
        return nl;
    }
    throw Exception(QStringLiteral("PkgLocaleText.delegate failed to load unsupported locale \"")
        + locale + QStringLiteral("\"."));
}

} // namespace qv
