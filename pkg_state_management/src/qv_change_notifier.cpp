#include <pkg_core/qv_microtask_application.h>
#include <pkg_rate_limit/qv_debounce.h>
#include <pkg_state_management/qv_change_notifier.h>

#include <algorithm>

namespace qv {

QVChangeNotifier::~QVChangeNotifier()
{
    // A notifier that goes without dispose() must not leave a debounced call aimed at it.
    if (!m_isDisposed) {
        QVDebounce::cancel({ this, debounceOperation() });
    }
    for (auto &registration : m_listeners) {
        registration->active = false;
    }
}

QVChangeNotifier::ListenerId QVChangeNotifier::addListener(Listener listener)
{
    const ListenerId id = m_nextId++;
    m_listeners.push_back(std::make_shared<Registration>(Registration { id, std::move(listener) }));
    return id;
}

void QVChangeNotifier::removeListener(ListenerId id)
{
    auto it = std::find_if(m_listeners.begin(), m_listeners.end(),
        [id](const auto &registration) { return registration->id == id; });
    if (it == m_listeners.end()) {
        return;
    }
    (*it)->active = false;
    m_listeners.erase(it);
}

void QVChangeNotifier::notifyListeners()
{
    if (m_isDisposed || m_listeners.empty()) {
        return;
    }
    // A snapshot: listeners may add or remove listeners, or even destroy this notifier, while
    // they run. `this` is not touched again after the first call.
    const auto snapshot = m_listeners;
    for (const auto &registration : snapshot) {
        if (!registration->active) {
            continue;
        }
        try {
            registration->listener();
        } catch (...) {
            reportUncaughtException(std::current_exception());
        }
    }
}

void QVChangeNotifier::dispose()
{
    if (m_isDisposed) {
        return;
    }
    m_isDisposed = true;
    QVDebounce::cancel({ this, debounceOperation() });
    for (auto &registration : m_listeners) {
        registration->active = false;
    }
    m_listeners.clear();
}

} // namespace qv
