#pragma once

#include <pkg_ui_flux/qv_action.h>

#include <functional>
#include <memory>

namespace qv {

// Base of the flux stores. A store changes its data in handlers of its actions and then calls
// trigger(), which announces the change on the store's change stream: a broadcast of the store
// itself to the current subscribers, each delivery in a microtask. A trigger while nobody
// subscribes reaches no one and is not kept.
class QVStore
{
public:
    // Where a change goes next: the subscribers, or the next stage of a transformer.
    using Sink = std::function<void(QVStore *)>;
    // Builds a stage in front of `downstream` (for instance a rate limiter that passes only
    // some of the triggers on, later) and returns the stage's input.
    using Transformer = std::function<Sink(Sink downstream)>;

    // A store whose triggers reach the subscribers unchanged.
    QVStore();

    // A store whose triggers pass through `transformer` before they reach the subscribers.
    explicit QVStore(const Transformer &transformer);

    virtual ~QVStore();

    QVStore(const QVStore &) = delete;
    QVStore &operator=(const QVStore &) = delete;

    // Announces a change.
    void trigger();

    // Subscribes to the change stream; the handle's cancel() ends the subscription.
    QVActionSubscription listen(std::function<void(QVStore &)> listener);

private:
    struct Stream;
    std::shared_ptr<Stream> m_stream;
};

} // namespace qv
