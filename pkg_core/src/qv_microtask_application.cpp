/*
 * Passes an uncaught exception to the replaceable hook, or describes it on stderr when no hook is
 * set.
 */
#include <pkg_core/qv_microtask_application.h>
#include <pkg_core/qv_replaceable.h>

#include <cstdio>

namespace qv {

namespace {

QVReplaceable<UncaughtExceptionHook> &hook()
{
    static QVReplaceable<UncaughtExceptionHook> h;
    return h;
}

} // namespace

void setUncaughtExceptionHook(UncaughtExceptionHook newHook)
{
    hook().set(std::move(newHook));
}

void reportUncaughtException(const QVErrorReport &report)
{
    const UncaughtExceptionHook current = hook().get();
    // A hook takes over completely: nothing is printed here as well.
    if (current) {
        current(report);
        return;
    }
    try {
        // Rethrowing gives access to the exception's text; report.error must not be null here.
        std::rethrow_exception(report.error);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "Uncaught exception: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Uncaught exception of unknown type\n");
    }
}

} // namespace qv
