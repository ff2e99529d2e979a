/*
 * Carries a store's triggers to its subscribers through a Stream that callbacks refer to only
 * weakly. trigger() feeds the stream's input, which a transformer may wrap; the end of that chain
 * queues one microtask per subscriber, and each looks its subscriber up again before calling it.
 * Deliveries still under way when the store dies find no owner and stop.
 */
#include <pkg_core/qv_microtask_queue.h>
#include <pkg_ui_flux/qv_store.h>

#include <cstdint>
#include <vector>

namespace qv {

struct QVStore::Stream
{
    QVStore *owner = nullptr; // null once the store is gone
    std::vector<std::pair<std::uint64_t, std::function<void(QVStore &)>>> subscribers;
    std::uint64_t nextId = 1;
    Sink input;
};

QVStore::QVStore()
    : QVStore(Transformer())
{ }

QVStore::QVStore(const Transformer &transformer)
    : m_stream(std::make_shared<Stream>())
{
    m_stream->owner = this;
    // A strong pointer would close a cycle, since the stream itself holds the sink that captures
    // it.
    std::weak_ptr<Stream> weak = m_stream;
    // The end of the chain: one microtask per subscriber present at delivery time.
    Sink deliver = [weak](QVStore *) {
        auto stream = weak.lock();
        if (!stream || !stream->owner) {
            return;
        }
        for (const auto &subscriber : stream->subscribers) {
            // Only the id travels, so a subscriber cancelled before this microtask runs gets
            // nothing, unlike a QVAction listener, which is copied into its microtask.
            MicrotaskQueue::schedule([weak, id = subscriber.first] {
                auto s = weak.lock();
                if (!s || !s->owner) {
                    return;
                }
                for (const auto &entry : s->subscribers) {
                    if (entry.first == id) {
                        // Copied because the listener may subscribe or cancel, which can move or
                        // destroy this entry during the call.
                        auto listener = entry.second;
                        listener(*s->owner);
                        return;
                    }
                }
            });
        }
    };
    m_stream->input = transformer ? transformer(std::move(deliver)) : std::move(deliver);
}

QVStore::~QVStore()
{
    m_stream->owner = nullptr;
}

void QVStore::trigger()
{
    if (m_stream->subscribers.empty() || !m_stream->input) {
        return;
    }
    m_stream->input(this);
}

QVActionSubscription QVStore::listen(std::function<void(QVStore &)> listener)
{
    const std::uint64_t id = m_stream->nextId++;
    m_stream->subscribers.emplace_back(id, std::move(listener));
    std::weak_ptr<Stream> weak = m_stream;
    return QVActionSubscription([weak, id] {
        if (auto stream = weak.lock()) {
            std::erase_if(
                stream->subscribers, [id](const auto &entry) { return entry.first == id; });
        }
    });
}

} // namespace qv
