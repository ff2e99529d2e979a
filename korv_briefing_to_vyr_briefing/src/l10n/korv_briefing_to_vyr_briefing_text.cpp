/*
 * Finds the application's texts for a locale. The support check and the loading share one constant
 * lookup, so they follow the same language rules, and the widget-based access combines the
 * provided delegate with the locale in use.
 */
#include <korv_briefing_to_vyr_briefing/korv_briefing_to_vyr_briefing_text.h>
#include <pkg_locale/qv_locale_model.h>
#include <pkg_state_management/qv_provider.h>

#include <QWidget>

namespace qv {

namespace {

constexpr TextLookup<KorvBriefingToVyrBriefingText, KorvBriefingToVyrBriefingTextEn,
    KorvBriefingToVyrBriefingTextNl>
    texts("KorvBriefingToVyrBriefingText",
        "This is likely an issue with the localizations generation tool. Please report it with a "
        "small sample that reproduces it and the configuration of the text generator that was "
        "used.");

} // namespace

std::shared_ptr<const KorvBriefingToVyrBriefingText> lookupKorvBriefingToVyrBriefingText(
    const LocaleName &locale)
{
    return texts(locale);
}

bool KorvBriefingToVyrBriefingTextDelegate::isSupported(const LocaleName &locale) const
{
    return texts.isSupported(locale);
}

std::shared_ptr<const KorvBriefingToVyrBriefingText> KorvBriefingToVyrBriefingTextDelegate::load(
    const LocaleName &locale) const
{
    return lookupKorvBriefingToVyrBriefingText(locale);
}

std::shared_ptr<const KorvBriefingToVyrBriefingText> KorvBriefingToVyrBriefingText::of(
    const QWidget *context)
{
    // Comes first, so a missing delegate is reported before any locale is looked at.
    const auto delegate = QVProvider<KorvBriefingToVyrBriefingTextDelegate>::of(context);
    // The language in use is the locale model's; a widget's own locale is fixed when it is made.
    const auto model = QVProvider<QVLocaleModel>::maybeOf(context);
    // A Dutch model above a widget with an English locale gives Dutch; the widget's own locale
    // counts only when there is no model.
    const QLocale locale = model ? model->localeObject() : context->locale();
    if (!delegate->isSupported(locale)) {
        return lookupKorvBriefingToVyrBriefingText(locale); // throws, naming the locale
    }
    return delegate->load(locale);
}

} // namespace qv
