/*
 * Chooses the runner's texts by locale; the support check and the lookup use the same constant
 * table, so they agree.
 */
#include <pkg_simple_runner/simple_runner_text.h>

namespace qv {

bool SimpleRunnerText::isDutch() const
{
    // Goes by the run-time type, so a class derived from SimpleRunnerTextNl also counts as Dutch.
    return dynamic_cast<const SimpleRunnerTextNl *>(this) != nullptr;
}

namespace {

constexpr TextLookup<SimpleRunnerText, SimpleRunnerTextEn, SimpleRunnerTextNl> texts(
    "SimpleRunnerText", "Only the languages en and nl are supported.");

} // namespace

bool isSimpleRunnerTextSupported(const LocaleName &locale)
{
    return texts.isSupported(locale);
}

std::shared_ptr<const SimpleRunnerText> lookupSimpleRunnerText(const LocaleName &locale)
{
    return texts(locale);
}

} // namespace qv
