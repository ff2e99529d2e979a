#pragma once

#include <pkg_rate_limit/qv_timer_source.h>

#include <QString>

#include <functional>

namespace qv {

// The keyed debounce utility: one pending call per key. A new call with the same key drops the
// pending one and starts its delay anew. Keys name an operation of one object, such as a
// notifier's notifyListeners or a view's scroll to the bottom, so that all calls of that
// operation share one timer. Window thread only (one registry per thread).
class QVDebounce
{
public:
    struct Key
    {
        const void *object = nullptr;
        QString operation;

        friend bool operator==(const Key &, const Key &) = default;
    };

    // Runs `callback` after `milliseconds`, unless another debounce or a cancel with the same key
    // comes first.
    static void debounce(const Key &key, int milliseconds, std::function<void()> callback);

    // Drops the pending call of the key; nothing happens when none is pending.
    static void cancel(const Key &key);

    static bool isPending(const Key &key);

    // Number of pending calls of the calling thread.
    static int pendingCount();

    // Replaces the timer source of the calling thread (tests); nullptr restores the system one.
    static void setTimerSource(QVTimerSource *source);
};

} // namespace qv
