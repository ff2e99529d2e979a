/*
 * Gives the local services a shared presence check that runs its look-up once, a gate for
 * operations that need the tool, and logging under the class name. A later check answers from the
 * cached presence. The check must come before the gate, since ensureReady only reads that presence
 * and throws for both unchecked and absent.
 */
#include <pkg_core/qv_logger.h>
#include <pkg_local_services/qv_abstract_service.h>
#include <pkg_local_services/qv_local_service_not_present_exception.h>

#include <QFile>

namespace qv {

AbstractService::AbstractService(QString className)
    : m_className(std::move(className))
{ }

const QVLogger &AbstractService::logger() const
{
    return QVLogger::get(m_className);
}

bool AbstractService::standardPresenceCheck(const QString &executable, const QString &installHint,
    const std::function<QString(const QString &)> &lookup)
{
    if (m_presence != QVPresence::unchecked) {
        return m_presence == QVPresence::present;
    }
    // Set before the look-up, so that a throw, from the look-up itself or for an empty path,
    // leaves absent behind: the first check throws, the next one answers false.
    m_presence = QVPresence::absent;
    m_executablePath = lookup(executable);
    if (m_executablePath.isEmpty()) {
        throw LocalServiceNotPresentException(installHint);
    }
    m_presence = QFile::exists(m_executablePath) ? QVPresence::present : QVPresence::absent;
    return m_presence == QVPresence::present;
}

void AbstractService::ensureReady() const
{
    switch (m_presence) {
    case QVPresence::unchecked:
        throw LocalServiceNotPresentException(m_className + QStringLiteral(" is not initialized."));
    case QVPresence::absent:
        throw LocalServiceNotPresentException(m_className + QStringLiteral(" is not available."));
    case QVPresence::present:
        break;
    }
}

void AbstractService::errorAs(const char *method, const QString &message) const
{
    const auto &log = logger();
    if (log.isLoggable(QVLevel::Severe)) {
        log.severe(m_className + QLatin1Char('.') + QLatin1String(method) + QLatin1Char('(')
            + message + QLatin1Char(')'));
    }
}

} // namespace qv
