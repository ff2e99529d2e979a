/*
 * Throws a fixed message on the first presence check and answers false on the following ones, so
 * the service never counts as present.
 */
#include "qv_thread_instance_p.h"

#include <pkg_local_services/qv_crash_service.h>
#include <pkg_local_services/qv_local_service_not_present_exception.h>

namespace qv {

const QString CrashService::kMessage =
    QStringLiteral("Crash service should always throw the first time.\n"
                   "Look here: https://en.wikipedia.org/wiki/Crash_(computing)");

CrashService &CrashService::instance()
{
    return detail::threadInstance<CrashService>();
}

CrashService::CrashService()
    : AbstractService(QStringLiteral("CrashService"))
{ }

bool CrashService::isPresent()
{
    if (m_presence != QVPresence::unchecked) {
        return m_presence == QVPresence::present;
    }
    // Set before the throw; otherwise each later check would throw again.
    m_presence = QVPresence::absent;
    throw LocalServiceNotPresentException(kMessage);
}

} // namespace qv
