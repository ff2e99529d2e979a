/*
 * Maps each severity to a fixed, untranslated text made of the enum's name, a dot and the value's
 * name; a number outside the listed values falls through to a null QString.
 */
#include <pkg_core/qv_error_severity.h>

namespace qv {

QString errorSeverityText(ErrorSeverity severity)
{
    switch (severity) {
    case ErrorSeverity::unknown:
        return QStringLiteral("ErrorSeverity.unknown");
    case ErrorSeverity::error:
        return QStringLiteral("ErrorSeverity.error");
    case ErrorSeverity::warning:
        return QStringLiteral("ErrorSeverity.warning");
    case ErrorSeverity::info:
        return QStringLiteral("ErrorSeverity.info");
    case ErrorSeverity::ok:
        return QStringLiteral("ErrorSeverity.ok");
    }
    return QString();
}

} // namespace qv
