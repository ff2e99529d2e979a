/*
 * Runs uname -m once and maps its output to an architecture that the instance keeps. A successful
 * isPresent must come first, as it sets the path, and ensureReady throws without it. The value tbd
 * means not asked yet; any other value, unknown included, is answered without starting a process
 * again.
 */
#include "qv_thread_instance_p.h"

#include <pkg_core/qv_process_runner.h>
#include <pkg_local_services/qv_cpu_architecture_service.h>
#include <pkg_local_services/qv_executable_lookup.h>

namespace qv {

const QString CpuArchitectureService::kExecutable = QStringLiteral("uname");
const QString CpuArchitectureService::kInstallHint =
    QStringLiteral("Use 'brew install uname' to install.");

QString toString(CpuArchitecture architecture)
{
    switch (architecture) {
    case CpuArchitecture::x86_64:
        return QStringLiteral("CpuArchitecture.x86_64");
    case CpuArchitecture::arm64:
        return QStringLiteral("CpuArchitecture.arm64");
    case CpuArchitecture::unknown:
        return QStringLiteral("CpuArchitecture.unknown");
    case CpuArchitecture::tbd:
        break;
    }
    return QStringLiteral("CpuArchitecture.tbd");
}

CpuArchitectureService &CpuArchitectureService::instance()
{
    return detail::threadInstance<CpuArchitectureService>();
}

CpuArchitectureService::CpuArchitectureService()
    : AbstractService(QStringLiteral("CpuArchitectureService"))
{ }

bool CpuArchitectureService::isPresent()
{
    return standardPresenceCheck(kExecutable, kInstallHint, &QVExecutableLookup::standard);
}

CpuArchitecture CpuArchitectureService::getCpuArchitecture()
{
    ensureReady();
    if (m_architecture != CpuArchitecture::tbd) {
        return m_architecture;
    }
    // Stored before the run, so that a failed start or a non-zero exit is remembered as unknown
    // and not tried again.
    m_architecture = CpuArchitecture::unknown;
    trace(logger(), QStringLiteral("[PROCESS] ") + m_executablePath + QStringLiteral(" -m"));
    const auto result =
        QVProcessRunner::defaultRunner().run(m_executablePath, { QStringLiteral("-m") });
    if (!result.started || result.exitCode != 0) {
        return CpuArchitecture::unknown;
    }
    const QString &out = result.stdOut;
    // The text is searched, not compared, so the line break after "arm64" does no harm. An output
    // such as "riscv64" matches nothing, is logged as an error and stays unknown.
    if (out.contains(QStringLiteral("x86_64")) || out.contains(QStringLiteral("x64-based"))) {
        m_architecture = CpuArchitecture::x86_64;
    } else if (out.contains(QStringLiteral("arm64"))) {
        m_architecture = CpuArchitecture::arm64;
    } else {
        error(logger(), QStringLiteral("Unhandled CPU architecture: ") + out);
    }
    return m_architecture;
}

} // namespace qv
