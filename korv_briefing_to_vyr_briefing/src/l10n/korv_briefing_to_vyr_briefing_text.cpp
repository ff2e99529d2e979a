#include <korv_briefing_to_vyr_briefing/korv_briefing_to_vyr_briefing_text.h>
#include <pkg_core/qv_exceptions.h>
#include <pkg_locale/qv_locale_model.h>
#include <pkg_state_management/qv_provider.h>
#include <pkg_widgets/pkg_widgets_text.h>

#include <QWidget>

namespace qv {

namespace {

QString languageOf(const QLocale &locale)
{
    return canonicalLanguageCode(locale.name());
}

} // namespace

std::unique_ptr<KorvBriefingToVyrBriefingText> lookupKorvBriefingToVyrBriefingText(
    const QLocale &locale)
{
    const QString language = languageOf(locale);
    if (language == QLatin1String("en")) {
        return std::make_unique<KorvBriefingToVyrBriefingTextEn>();
    }
    if (language == QLatin1String("nl")) {
        return std::make_unique<KorvBriefingToVyrBriefingTextNl>();
    }
    throw Exception(
        QStringLiteral(
            "KorvBriefingToVyrBriefingText.delegate failed to load unsupported locale \"")
        + locale.name()
        + QStringLiteral("\". This is likely an issue with the localizations generation tool. "
                         "Please report it with a small sample that reproduces it and the "
                         "configuration of the text generator that was used."));
}

bool KorvBriefingToVyrBriefingTextDelegate::isSupported(const QLocale &locale) const
{
    const QString language = languageOf(locale);
    return language == QLatin1String("en") || language == QLatin1String("nl");
}

std::shared_ptr<const KorvBriefingToVyrBriefingText> KorvBriefingToVyrBriefingTextDelegate::load(
    const QLocale &locale) const
{
    return lookupKorvBriefingToVyrBriefingText(locale);
}

std::shared_ptr<const KorvBriefingToVyrBriefingText> KorvBriefingToVyrBriefingText::of(
    const QWidget *context)
{
    const auto delegate = QVProvider<KorvBriefingToVyrBriefingTextDelegate>::of(context);
    // The language in use is the locale model's; a widget's own locale is fixed when it is made.
    const auto model = QVProvider<QVLocaleModel>::maybeOf(context);
    const QLocale locale = model ? model->localeObject() : context->locale();
    if (!delegate->isSupported(locale)) {
        return lookupKorvBriefingToVyrBriefingText(locale); // throws, naming the locale
    }
    return delegate->load(locale);
}

} // namespace qv
