#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace qv {

// The base of every model that screens watch: an ordered list of listeners that
// notifyListeners() calls in registration order. Listeners are registered by handle, since a
// std::function cannot be compared. Once disposed, a notifier stays silent for good.
// Window thread only.
class QVChangeNotifier
{
public:
    using Listener = std::function<void()>;
    using ListenerId = quint64;

    QVChangeNotifier() = default;
    virtual ~QVChangeNotifier();
    QVChangeNotifier(const QVChangeNotifier &) = delete;
    QVChangeNotifier &operator=(const QVChangeNotifier &) = delete;

    // Appends a listener; returns the handle that removes it. The same function may be added
    // more than once and is then called once per registration.
    ListenerId addListener(Listener listener);

    // Removes the registration of the handle. Unknown or already removed handles, and calls
    // after dispose, do nothing. A listener removed during a notification is not called by it.
    void removeListener(ListenerId id);

    bool hasListeners() const { return !m_listeners.empty(); }

    int listenerCount() const { return static_cast<int>(m_listeners.size()); }

    // Calls every registered listener in registration order; does nothing once disposed or
    // without listeners. Listeners added during the notification are called from the next one
    // on. An exception from a listener goes to the uncaught-exception hook and the remaining
    // listeners still run.
    virtual void notifyListeners();

    // Marks the notifier disposed, cancels a debounced notifyListeners() of this object that may
    // be pending (see debounceKey()) and drops the listeners. A second call does nothing.
    virtual void dispose();

    bool isDisposed() const { return m_isDisposed; }

    // The operation name under which this notifier's notifyListeners() is debounced with
    // QVDebounce, keyed by the notifier's address.
    static QString debounceOperation() { return QStringLiteral("notifyListeners"); }

private:
    struct Registration
    {
        ListenerId id = 0;
        Listener listener;
        bool active = true;
    };

    std::vector<std::shared_ptr<Registration>> m_listeners;
    ListenerId m_nextId = 1;
    bool m_isDisposed = false;
};

} // namespace qv

namespace qv {

// The value's change notifier, when it is one (checked at run time for polymorphic types, so an
// interface whose implementation is a notifier counts); nullptr otherwise.
template <class T> QVChangeNotifier *asChangeNotifier(T *value)
{
    if constexpr (std::is_base_of_v<QVChangeNotifier, T>) {
        return value;
    } else if constexpr (std::is_polymorphic_v<T>) {
        return dynamic_cast<QVChangeNotifier *>(value);
    } else {
        return nullptr;
    }
}

// A notifier that holds one value and notifies when a different value is set.
template <class T> class QVValueNotifier : public QVChangeNotifier
{
public:
    explicit QVValueNotifier(T value)
        : m_value(std::move(value))
    { }

    const T &value() const { return m_value; }

    void setValue(T value)
    {
        if (m_value == value) {
            return;
        }
        m_value = std::move(value);
        notifyListeners();
    }

private:
    T m_value;
};

} // namespace qv
