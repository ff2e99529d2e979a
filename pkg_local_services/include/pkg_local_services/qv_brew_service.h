#pragma once

#include <pkg_local_services/qv_abstract_service.h>

#include <functional>

class QObject;

namespace qv {

// The package manager ("brew"): tells whether any installed package is outdated.
class BrewService : public AbstractService
{
public:
    static const QString kExecutable; // "brew"
    static const QString
        kInstallHint; // the package manager's web address, then "Use the instructions to install."

    // How long "brew outdated" is given to answer. It may ask the network and hang there; past
    // this the answer counts as "nothing outdated" and a warning is logged.
    static constexpr int kOutdatedTimeoutMs = 10000;

    // Runs `then` after so many milliseconds on this thread.
    using Delay = std::function<void(int milliseconds, std::function<void()> then)>;

    static BrewService &instance();

    BrewService();

    // Looks "brew" up in the package manager's folders, then on the process's own search path.
    // Answers true once found; while it is missing every call looks again and throws
    // LocalServiceNotPresentException with the install hint.
    bool isPresent() override;

    // Runs "brew outdated" and answers whether it listed any package (one per non-empty line);
    // blocks this thread for at most kOutdatedTimeoutMs.
    // Throws LocalServiceNotPresentException when the service is not ready.
    bool hasOutdatedFormulae();

    // The same question without blocking this thread: starts "brew outdated" and hands the
    // answer to `done` on this thread once the program has ended. When it has not ended within
    // kOutdatedTimeoutMs (measured by `delay`; a QTimer when empty) it is killed, a warning is
    // logged and `done` gets false. Nothing is called once `context` has gone; the program is
    // then killed. Throws LocalServiceNotPresentException when the service is not ready.
    void checkOutdatedFormulae(
        QObject *context, std::function<void(bool outdated)> done, const Delay &delay = {});
};

} // namespace qv
