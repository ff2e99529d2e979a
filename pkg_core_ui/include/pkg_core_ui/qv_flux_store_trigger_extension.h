#pragma once

#include <pkg_ui_flux/qv_action.h>
#include <pkg_ui_flux/qv_store.h>

#include <type_traits>

namespace qv {

// Ties a store's handler to an action: registers one listener on `action` that, for each
// payload, runs `handler` with it and then triggers `store`, both in the same microtask. When
// the handler throws, the store is not triggered and the failure reaches the caller of the
// action through its result. The registration lasts as long as the action; the store must
// outlive it (stores own their actions).
template <class T, class Handler>
void triggerOnActionV2(QVStore &store, QVAction<T> &action, Handler handler)
{
    QVStore *target = &store;
    if constexpr (std::is_void_v<T>) {
        action.listen([target, handler = std::move(handler)]() mutable {
            handler();
            target->trigger();
        });
    } else {
        action.listen([target, handler = std::move(handler)](const T &payload) mutable {
            handler(payload);
            target->trigger();
        });
    }
}

} // namespace qv
