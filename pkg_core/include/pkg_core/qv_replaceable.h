#pragma once

#include <mutex>
#include <utility>

namespace qv {

// A process-wide setting that start-up or a test replaces while other threads may read it (the
// process runner, the search paths, the exception hook, ...). A read takes a copy under the
// lock, so a reader never sees half a replacement; the replaced value is released after the
// lock, so its destructor may take locks of its own. Hold one in a function-local static, which
// is ready before any other static can ask for it.
template <class T> class QVReplaceable
{
public:
    QVReplaceable() = default;
    QVReplaceable(const QVReplaceable &) = delete;
    QVReplaceable &operator=(const QVReplaceable &) = delete;

    // A copy of the value; a default-constructed T until the first set().
    T get() const
    {
        std::lock_guard lock(m_mutex);
        return m_value;
    }

    void set(T value)
    {
        std::unique_lock lock(m_mutex);
        T previous = std::exchange(m_value, std::move(value));
        lock.unlock();
        // `previous` goes here, outside the lock.
    }

private:
    mutable std::mutex m_mutex;
    T m_value {};
};

} // namespace qv
