/*
 * Chooses the English or Dutch texts by the language part of a locale, ignoring its country. The
 * support check and the lookup use the same helper, so a locale that passes the check does not
 * throw in the lookup.
 */
#include <pkg_simple_runner/simple_runner_text.h>

#include <stdexcept>

namespace qv {

bool SimpleRunnerText::isDutch() const
{
    // Goes by the object's real type, so it needs no stored language.
    return dynamic_cast<const SimpleRunnerTextNl *>(this) != nullptr;
}

namespace {

// QLocale already maps the deprecated ISO codes (such as "iw") to their current form.
QString languageCode(const QLocale &locale)
{
    const QString name = locale.name();
    const qsizetype cut = name.indexOf(QLatin1Char('_'));
    // "nl_BE" gives "nl"; a name without an underscore, such as "C", stays whole.
    return cut < 0 ? name : name.left(cut);
}

} // namespace

bool isSimpleRunnerTextSupported(const QLocale &locale)
{
    const QString code = languageCode(locale);
    return code == QLatin1String("en") || code == QLatin1String("nl");
}

std::unique_ptr<SimpleRunnerText> lookupSimpleRunnerText(const QLocale &locale)
{
    const QString code = languageCode(locale);
    if (code == QLatin1String("en")) {
        return std::make_unique<SimpleRunnerTextEn>();
    }
    if (code == QLatin1String("nl")) {
        return std::make_unique<SimpleRunnerTextNl>();
    }
    throw std::invalid_argument(
        QStringLiteral("SimpleRunnerText.delegate failed to load unsupported locale \"%1\". "
                       "Only the languages en and nl are supported.")
            .arg(locale.name())
            .toStdString());
}

} // namespace qv
