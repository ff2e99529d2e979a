/*
 * Finds the kit's texts for a locale: the delegate's methods and PkgWidgetsText::of() all go
 * through one constant lookup over an English and a Dutch class.
 */
#include <pkg_widgets/pkg_widgets_text.h>

#include <QWidget>

namespace qv {

namespace {

constexpr TextLookup<PkgWidgetsText, PkgWidgetsTextEn, PkgWidgetsTextNl> texts("PkgWidgetsText");

} // namespace

bool PkgWidgetsTextDelegate::isSupported(const LocaleName &locale)
{
    return texts.isSupported(locale);
}

std::shared_ptr<const PkgWidgetsText> PkgWidgetsTextDelegate::load(const LocaleName &locale)
{
    return pkg_widgets_text::lookupPkgWidgetsText(locale);
}

// `context` must not be null; its locale is passed on by name, such as nl_NL.
std::shared_ptr<const PkgWidgetsText> PkgWidgetsText::of(const QWidget *context)
{
    return pkg_widgets_text::lookupPkgWidgetsText(context->locale().name());
}

namespace pkg_widgets_text {

std::shared_ptr<const PkgWidgetsText> lookupPkgWidgetsText(const LocaleName &locale)
{
    return texts(locale);
}

} // namespace pkg_widgets_text

} // namespace qv
