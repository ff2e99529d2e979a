/*
 * An exception that keeps its summary and description apart and joins them with a line break as
 * its message.
 */
#include <pkg_widgets/qv_toolkit_error.h>

namespace qv {

QVToolkitError::QVToolkitError(QString summary, QString description)
    : QVException(summary + QLatin1Char('\n') + description)
    , m_summary(std::move(summary))
    , m_description(std::move(description))
{ }

QString QVToolkitError::toString() const
{
    return message();
}

} // namespace qv
