#pragma once

#include <pkg_local_services/qv_abstract_service.h>

namespace qv {

// The package manager ("brew"): tells whether any installed package is outdated.
class BrewService : public AbstractService
{
public:
    static const QString kExecutable; // "brew"
    static const QString
        kInstallHint; // the package manager's web address, then "Use the instructions to install."

    static BrewService &instance();

    BrewService();

    // Looks "brew" up in the package manager's folders, then on the process's own search path.
    // Answers true once found; while it is missing every call looks again and throws
    // LocalServiceNotPresentException with the install hint.
    bool isPresent() override;

    // Runs "brew outdated" and answers whether it listed any package (one per non-empty line).
    // Throws LocalServiceNotPresentException when the service is not ready.
    bool hasOutdatedFormulae();
};

} // namespace qv
