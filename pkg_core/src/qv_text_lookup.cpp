/*
 * Builds the message for an unsupported locale, with the note after a blank if there is one, and
 * throws it as an Exception, so control does not return to the caller.
 */
#include <pkg_core/qv_exceptions.h>
#include <pkg_core/qv_text_lookup.h>

namespace qv {

void throwUnsupportedLocale(const char *family, const LocaleName &locale, const char *note)
{
    QString message = QString::fromLatin1(family)
        + QStringLiteral(".delegate failed to load unsupported locale \"") + locale.name()
        + QStringLiteral("\".");
    if (note != nullptr) {
        message += QLatin1Char(' ') + QString::fromUtf8(note);
    }
    throw Exception(message);
}

} // namespace qv
