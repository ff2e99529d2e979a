#pragma once

#include <pkg_local_services/qv_abstract_service.h>

#include <QString>

namespace qv {

// The machine's processor architecture: unknown when asked without a recognised answer, tbd
// before it has been asked.
enum class CpuArchitecture { x86_64, arm64, unknown, tbd };

// "CpuArchitecture." followed by the value's name.
QString toString(CpuArchitecture architecture);

// Asks "uname -m" for the processor architecture, once per thread.
class CpuArchitectureService : public AbstractService
{
public:
    static const QString kExecutable; // "uname"
    static const QString kInstallHint; // "Use 'brew install uname' to install."

    static CpuArchitectureService &instance();

    CpuArchitectureService();

    // Standard presence check for "uname".
    bool isPresent() override;

    // The architecture, asked of "uname -m" on the first call and cached (also unknown).
    // Throws LocalServiceNotPresentException when the service is not ready.
    CpuArchitecture getCpuArchitecture();

private:
    CpuArchitecture m_architecture = CpuArchitecture::tbd;
};

} // namespace qv
