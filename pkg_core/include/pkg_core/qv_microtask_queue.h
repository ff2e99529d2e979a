#pragma once

#include <deque>
#include <functional>

namespace qv {

// The per-thread queue of microtasks: continuations, flux deliveries, event-bus deliveries and
// coalesced rebuild requests. The window's event loop drains it after every event it delivers
// at nesting depth 0 (see QVMicrotaskApplication), so every pending microtask runs before the
// next task (a timer, a posted event, a port message) is taken.
class MicrotaskQueue
{
public:
    using Task = std::function<void()>;

    // The queue of the calling thread; created on first use, lives as long as the thread.
    static MicrotaskQueue &current();

    // Shorthand for current().post(task).
    static void schedule(Task task) { current().post(std::move(task)); }

    // Appends a task. When the thread has a running Qt event loop and the queue was empty, a
    // wake-up event is posted as well, so a microtask scheduled outside any event still runs.
    void post(Task task);

    // Runs tasks in order until the queue is empty, including tasks that running tasks post.
    // A task that throws leaves the rest of the queue in place and the exception propagates.
    // Re-entrant calls (a task that drains) return at once.
    void drain();

    bool isEmpty() const { return m_tasks.empty(); }

    std::size_t size() const { return m_tasks.size(); }

private:
    std::deque<Task> m_tasks;
    bool m_draining = false;
};

} // namespace qv
