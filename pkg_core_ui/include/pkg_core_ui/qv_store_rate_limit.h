#pragma once

#include <pkg_rate_limit/qv_throttler.h>
#include <pkg_ui_flux/qv_store.h>

namespace qv {

// A store transformer (QVStore(transformer)) that passes the store's triggers through
// `throttler`. The stage lives as long as the store keeps it; when it goes, its window timer
// goes with it, so nothing reaches a store that is gone.
QVStore::Transformer storeRateLimit(QVThrottler<QVStore *> throttler);

// The log store's limiter: a throttler over a debouncer with a 100 ms window, leading and
// trailing.
QVStore::Transformer logStoreRateLimit(QVTimerSource *timers = nullptr);

} // namespace qv
