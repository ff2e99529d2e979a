#pragma once

#include <any>
#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

namespace qv {

// The shell's event bus of typed events. fire() returns at once; each subscriber of the event's
// type receives it later, in a microtask of the calling thread, in subscription order, so that
// listeners run after the code that fired the event has returned and before the event loop
// takes its next task. Window thread only.
class EventBus
{
public:
    // The handle of one subscription; cancel() stops the deliveries, also those already fired
    // but not yet delivered. Cancelling twice does nothing.
    class Subscription
    {
    public:
        Subscription() = default;
        void cancel();
        bool isActive() const;

    private:
        friend class EventBus;
        struct Entry;

        explicit Subscription(std::shared_ptr<Entry> entry)
            : m_entry(std::move(entry))
        { }

        std::shared_ptr<Entry> m_entry;
    };

    EventBus();

    // Subscribes to events of exactly the type T.
    template <class T> Subscription on(std::function<void(const T &)> handler)
    {
        return subscribe(
            std::type_index(typeid(T)), [handler = std::move(handler)](const std::any &event) {
                handler(*std::any_cast<T>(&event));
            });
    }

    // Fires a copy of the event to the subscribers of its type.
    template <class T> void fire(T event) { fireAny(std::any(std::move(event))); }

    // Fires a type-erased event to the subscribers of the held value's type.
    void fireAny(std::any event);

private:
    Subscription subscribe(std::type_index type, std::function<void(const std::any &)> handler);

    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

struct EventBus::Subscription::Entry
{
    std::type_index type;
    std::function<void(const std::any &)> handler;
    bool active = true;
};

} // namespace qv
