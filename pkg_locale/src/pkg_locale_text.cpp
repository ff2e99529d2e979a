/*
 * Chooses the text class for a locale through a single lookup object. Loading by delegate and by
 * widget both end in lookupPkgLocaleText, so an unsupported language fails alike on either route.
 */
#include <pkg_locale/pkg_locale_text.h>

#include <QWidget>

namespace qv {

namespace {

constexpr TextLookup<PkgLocaleText, PkgLocaleTextEn, PkgLocaleTextNl> texts("PkgLocaleText");

} // namespace

bool PkgLocaleTextDelegate::isSupported(const LocaleName &locale)
{
    return texts.isSupported(locale);
}

std::shared_ptr<const PkgLocaleText> PkgLocaleTextDelegate::load(const LocaleName &locale)
{
    return lookupPkgLocaleText(locale);
}

std::shared_ptr<const PkgLocaleText> PkgLocaleText::of(const QWidget *context)
{
    return lookupPkgLocaleText(context->locale().name());
}

std::shared_ptr<const PkgLocaleText> lookupPkgLocaleText(const LocaleName &locale)
{
    return texts(locale);
}

} // namespace qv
