/*
 * Puts a throttler between a store's change announcements and the sink that receives them. Each
 * use of the transformer builds its own Stage, with its own input stream and subscription.
 */
#include <pkg_core_ui/qv_store_rate_limit.h>

namespace qv {

namespace {

// The input end of one store's limiter and the subscription on its output.
struct Stage
{
    QVStreamController<QVStore *> input;
    std::shared_ptr<QVStreamSubscription> output;

    ~Stage()
    {
        if (output) {
            output->cancel();
        }
    }
};

} // namespace

QVStore::Transformer storeRateLimit(QVThrottler<QVStore *> throttler)
{
    return [throttler = std::move(throttler)](QVStore::Sink downstream) -> QVStore::Sink {
        auto stage = std::make_shared<Stage>();
        stage->output =
            throttler.bind(stage->input.stream())
                .listen({ .onData = [downstream](QVStore *const &store) { downstream(store); } });
        // The returned sink and its copies keep the stage alive; when the last one goes, the
        // subscription is cancelled.
        return [stage](QVStore *store) { stage->input.add(store); };
    };
}

QVStore::Transformer logStoreRateLimit(QVTimerSource *timers)
{
    return storeRateLimit(
        QVThrottler<QVStore *>(QVDebouncer<QVStore *>(100, 100, true, true, timers)));
}

} // namespace qv
