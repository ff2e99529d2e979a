#include <pkg_core/qv_exceptions.h>
#include <pkg_widgets/pkg_widgets_text.h>

#include <QWidget>

namespace qv {

QString canonicalLanguageCode(const QString &locale)
{
    QString language = locale.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0);
    language = language.toLower();

    static const struct
    {
        const char *deprecated;
        const char *current;
    } replaced[] = { { "iw", "he" }, { "in", "id" }, { "ji", "yi" }, { "jw", "jv" }, { "mo", "ro" },
        { "tl", "fil" } };

    for (const auto &pair : replaced) {
        if (language == QLatin1String(pair.deprecated)) {
            return QString::fromLatin1(pair.current);
        }
    }
    return language;
}

bool PkgWidgetsTextDelegate::isSupported(const QString &locale)
{
    const QString language = canonicalLanguageCode(locale);
    return language == QLatin1String("en") || language == QLatin1String("nl");
}

std::shared_ptr<const PkgWidgetsText> PkgWidgetsTextDelegate::load(const QString &locale)
{
    return pkg_widgets_text::lookupPkgWidgetsText(locale);
}

std::shared_ptr<const PkgWidgetsText> PkgWidgetsText::of(const QWidget *context)
{
    return pkg_widgets_text::lookupPkgWidgetsText(context->locale().name());
}

namespace pkg_widgets_text {

std::shared_ptr<const PkgWidgetsText> lookupPkgWidgetsText(const QString &locale)
{
    const QString language = canonicalLanguageCode(locale);
    if (language == QLatin1String("en")) {
        static const auto en = std::make_shared<const PkgWidgetsTextEn>();
        return en;
    }
    if (language == QLatin1String("nl")) {
        static const auto nl = std::make_shared<const PkgWidgetsTextNl>();
        return nl;
    }
    throw Exception(QStringLiteral("PkgWidgetsText.delegate failed to load unsupported locale \"")
        + locale + QStringLiteral("\"."));
}

} // namespace pkg_widgets_text

} // namespace qv
