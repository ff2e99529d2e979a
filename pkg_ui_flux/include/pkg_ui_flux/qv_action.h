#pragma once

#include <pkg_core/qv_completion.h>
#include <pkg_core/qv_microtask_queue.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace qv {

// The handle of one registration on an action (or on a store's change stream). cancel()
// removes exactly that registration; a second cancel() does nothing. Copies share the handle.
// Letting the handle go does not cancel.
class QVActionSubscription
{
public:
    QVActionSubscription() = default;

    explicit QVActionSubscription(std::function<void()> remove)
        : m_remove(std::make_shared<std::function<void()>>(std::move(remove)))
    { }

    void cancel()
    {
        if (m_remove && *m_remove) {
            auto remove = std::move(*m_remove);
            *m_remove = nullptr;
            remove();
        }
    }

private:
    std::shared_ptr<std::function<void()>> m_remove;
};

// A flux action: calling it hands the payload to every listener in registration order, each in
// a microtask of its own, after call() has returned. `QVAction<void>` carries no payload.
// Listeners take `const T &` (nothing for void) and return void or a QVCompletion (an
// asynchronous listener counts as completed when that completion is reached).
template <class T = void> class QVAction
{
public:
    using Payload = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    using Listener = std::function<QVCompletion(const Payload &)>;

    QVAction() = default;
    QVAction(const QVAction &) = delete;
    QVAction &operator=(const QVAction &) = delete;

    // Appends a listener; returns the handle that removes it again.
    template <class F> QVActionSubscription listen(F listener)
    {
        const std::uint64_t id = m_registry->nextId++;
        m_registry->listeners.push_back({ id, wrap(std::move(listener)) });
        std::weak_ptr<Registry> weak = m_registry;
        return QVActionSubscription([weak, id] {
            if (auto registry = weak.lock()) {
                auto &list = registry->listeners;
                for (auto it = list.begin(); it != list.end(); ++it) {
                    if (it->id == id) {
                        list.erase(it);
                        break;
                    }
                }
            }
        });
    }

    std::size_t listenerCount() const { return m_registry->listeners.size(); }

    // Invokes the action. The listeners registered at this moment each get one microtask, in
    // registration order; one registered later does not get this payload, one cancelled later
    // still does. The result is reached when every listener has completed; when listeners fail,
    // the others still run and the result fails with the first failure. With no listeners the
    // result is reached in the next microtask, having delivered nothing. Never runs a listener
    // before it returns.
    template <class U = T>

    requires(!std::is_void_v<U>) QVCompletion call(const U &payload)
    {
        return deliver(std::make_shared<const Payload>(payload));
    }

    template <class U = T>

    requires std::is_void_v<U> QVCompletion call()
    {
        return deliver(std::make_shared<const Payload>());
    }

    template <class U = T>

    requires(!std::is_void_v<U>) QVCompletion operator()(const U &payload) { return call(payload); }

    template <class U = T>

    requires std::is_void_v<U> QVCompletion operator()() { return call(); }

private:
    struct Entry
    {
        std::uint64_t id;
        Listener listener;
    };

    struct Registry
    {
        std::vector<Entry> listeners;
        std::uint64_t nextId = 1;
    };

    template <class F> static Listener wrap(F f)
    {
        if constexpr (std::is_void_v<T>) {
            if constexpr (std::is_same_v<std::invoke_result_t<F &>, QVCompletion>) {
                return [f = std::move(f)](const Payload &) mutable { return f(); };
            } else {
                return [f = std::move(f)](const Payload &) mutable {
                    f();
                    return QVCompletion();
                };
            }
        } else {
            if constexpr (std::is_same_v<std::invoke_result_t<F &, const T &>, QVCompletion>) {
                return [f = std::move(f)](const Payload &p) mutable { return f(p); };
            } else {
                return [f = std::move(f)](const Payload &p) mutable {
                    f(p);
                    return QVCompletion();
                };
            }
        }
    }

    QVCompletion deliver(std::shared_ptr<const Payload> payload)
    {
        std::vector<QVCompletion> results;
        results.reserve(m_registry->listeners.size());
        for (const Entry &entry : m_registry->listeners) {
            QVCompleter done;
            results.push_back(done.completion());
            MicrotaskQueue::schedule([listener = entry.listener, payload, done]() mutable {
                try {
                    done.completeWith(listener(*payload));
                } catch (...) {
                    done.fail(std::current_exception());
                }
            });
        }
        return QVCompletion::all(results);
    }

    std::shared_ptr<Registry> m_registry = std::make_shared<Registry>();
};

} // namespace qv
