#include <pkg_core/qv_exceptions.h>
#include <pkg_core/qv_logger.h>
#include <pkg_core/qv_microtask_queue.h>
#include <pkg_state_management/wrappers/qv_future_wrapper.h>

#include <exception>
#include <vector>

namespace qv {

namespace {

std::vector<std::function<void()>> &pendingMicrotasks()
{
    thread_local std::vector<std::function<void()>> pending;
    return pending;
}

void drainPending()
{
    auto &pending = pendingMicrotasks();
    if (pending.empty()) {
        return;
    }
    // Callbacks queued while this batch runs find the list empty and schedule their own drain,
    // so each runs exactly once and in order.
    std::vector<std::function<void()>> batch;
    batch.swap(pending);
    for (auto &callback : batch) {
        try {
            callback();
        } catch (...) {
            const auto error = std::current_exception();
            const QString stack = exceptionStackTrace(error);
            QVLogger::get(QStringLiteral("futureWrapper"))
                .severe(
                    QStringLiteral("futureWrapper callback threw"), exceptionText(error), stack);
        }
    }
    if (!pending.empty()) {
        MicrotaskQueue::current().post(drainPending);
    }
}

} // namespace

void futureWrapper(std::function<void()> callback)
{
    auto &pending = pendingMicrotasks();
    pending.push_back(std::move(callback));
    if (pending.size() == 1) {
        MicrotaskQueue::current().post(drainPending);
    }
}

} // namespace qv
