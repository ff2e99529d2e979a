#pragma once

#include <functional>

namespace qv {

// Queues a callback for the one coalescing microtask of the calling thread: however many
// callbacks arrive within one turn of the event loop, one drain runs them all, in the order
// queued, each exactly once. A callback that throws is logged at SEVERE on "futureWrapper" as
// "futureWrapper callback threw" and the others still run.
void futureWrapper(std::function<void()> callback);

} // namespace qv
