/*
 * Delivers events to subscribers by exact type, in subscription order, from a microtask rather
 * than inside the firing call. A subscription shares its entry with the bus, so cancelling takes
 * effect through one flag. Subscribers are looked up at delivery, so one added after firing can
 * still receive the event.
 */
#include <pkg_core/qv_microtask_queue.h>
#include <pkg_simple_runner/event_bus.h>

namespace qv {

struct EventBus::Shared
{
    std::vector<std::shared_ptr<Subscription::Entry>> entries;
};

void EventBus::Subscription::cancel()
{
    if (m_entry) {
        // The entry stays listed until the next delivery removes it.
        m_entry->active = false;
    }
}

bool EventBus::Subscription::isActive() const
{
    return m_entry && m_entry->active;
}

EventBus::EventBus()
    : m_shared(std::make_shared<Shared>())
{ }

EventBus::Subscription EventBus::subscribe(
    std::type_index type, std::function<void(const std::any &)> handler)
{
    auto entry =
        std::make_shared<Subscription::Entry>(Subscription::Entry { type, std::move(handler) });
    m_shared->entries.push_back(entry);
    return Subscription(entry);
}

void EventBus::fireAny(std::any event)
{
    // Held weakly, so an event still queued when the bus is destroyed is dropped.
    std::weak_ptr<Shared> weak = m_shared;
    MicrotaskQueue::schedule([weak, event = std::move(event)] {
        auto shared = weak.lock();
        if (!shared) {
            return;
        }
        // Drop cancelled entries, then deliver to those of the type that are active now.
        std::erase_if(shared->entries, [](const auto &entry) { return !entry->active; });
        const std::type_index type(event.type());
        // Handlers may subscribe during delivery; iterating a copy keeps the iterators valid.
        const auto entries = shared->entries;
        for (const auto &entry : entries) {
            // Rechecked because an earlier handler may have cancelled this entry.
            if (entry->active && entry->type == type) {
                entry->handler(event);
            }
        }
    });
}

} // namespace qv
