#include <pkg_core/qv_microtask_application.h>

#include <QMutex>
#include <QMutexLocker>

#include <cstdio>

namespace qv {

namespace {

QMutex &hookMutex()
{
    static QMutex mutex;
    return mutex;
}

UncaughtExceptionHook &hook()
{
    static UncaughtExceptionHook h;
    return h;
}

} // namespace

void setUncaughtExceptionHook(UncaughtExceptionHook newHook)
{
    QMutexLocker lock(&hookMutex());
    hook() = std::move(newHook);
}

void reportUncaughtException(std::exception_ptr error)
{
    UncaughtExceptionHook current;
    {
        QMutexLocker lock(&hookMutex());
        current = hook();
    }
    if (current) {
        current(error);
        return;
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "Uncaught exception: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Uncaught exception of unknown type\n");
    }
}

} // namespace qv
