#include "qv_thread_instance_p.h"

#include <pkg_core/qv_process_runner.h>
#include <pkg_local_services/qv_brew_service.h>
#include <pkg_local_services/qv_executable_lookup.h>
#include <pkg_local_services/qv_local_service_not_present_exception.h>

#include <QFile>

namespace qv {

const QString BrewService::kExecutable = QStringLiteral("brew");
const QString BrewService::kInstallHint =
    QStringLiteral("https://brew.sh\nUse the instructions to install.");

BrewService &BrewService::instance()
{
    return detail::threadInstance<BrewService>();
}

BrewService::BrewService()
    : AbstractService(QStringLiteral("BrewService"))
{ }

bool BrewService::isPresent()
{
    if (m_presence == QVPresence::present) {
        return true;
    }
    m_executablePath = QVExecutableLookup::brew(kExecutable);
    if (!m_executablePath.isEmpty() && QFile::exists(m_executablePath)) {
        m_presence = QVPresence::present;
        return true;
    }
    // The cache stays unchecked: every later check looks again while brew is missing.
    throw LocalServiceNotPresentException(kInstallHint);
}

bool BrewService::hasOutdatedFormulae()
{
    ensureReady();
    trace(logger(), QStringLiteral("[PROCESS] ") + m_executablePath + QStringLiteral(" outdated"));
    const auto result =
        QVProcessRunner::defaultRunner().run(m_executablePath, { QStringLiteral("outdated") });
    QStringList lines = result.stdOut.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (!lines.isEmpty()) {
        trace(logger(), QStringLiteral("Outdated: ") + lines.join(QStringLiteral(", ")));
    }
    return !lines.isEmpty();
}

} // namespace qv
