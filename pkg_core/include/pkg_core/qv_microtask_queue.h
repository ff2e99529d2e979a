#pragma once

#include <QPointer>

#include <deque>
#include <functional>
#include <vector>

class QObject;

namespace qv {

// The per-thread queue of microtasks: continuations, flux deliveries, event-bus deliveries and
// coalesced rebuild requests. The window's event loop drains it after every event it delivers
// outside any other event (see QVMicrotaskApplication), so every pending microtask runs before
// the next task (a timer, a posted event, a port message) is taken.
//
// A microtask that opens an event loop of its own (a modal dialog's exec(), processEvents())
// does not stall the queue: that loop runs the microtasks queued meanwhile, in order and each
// once, and the outer drain goes on with what is left once the loop has returned.
class MicrotaskQueue
{
public:
    using Task = std::function<void()>;

    // The queue of the calling thread; created on first use, lives as long as the thread.
    static MicrotaskQueue &current();

    // Shorthand for current().post(task).
    static void schedule(Task task) { current().post(std::move(task)); }

    // Appends a task. On the window thread a wake-up event is posted as well unless one is still
    // on its way, so a microtask scheduled outside any event still runs, and so does one queued
    // while a microtask waits in an event loop of its own.
    void post(Task task);

    // Runs tasks in order until the queue is empty, including tasks that running tasks post.
    // A task that throws leaves the rest of the queue in place and the exception propagates.
    // A call from inside a running task returns at once.
    void drain();

    bool isEmpty() const { return m_tasks.empty(); }

    std::size_t size() const { return m_tasks.size(); }

    // Keeps `object` until control is back in the thread's outermost event loop, outside every
    // event handler and every microtask, and deletes it there (unless it has gone by then).
    // For a widget that is replaced while one of its own handlers may still be on the stack: a
    // click that notified a model and then opened a dialog returns into a live object.
    void retire(QObject *object);

    // How many retired objects wait for their deletion.
    std::size_t retiredCount() const;

    // The bookkeeping of the application's notify(): eventStarted() before an event is
    // delivered, eventFinished() after it, then drainAfterEvent(), which runs the microtasks that
    // are due at that point. drainAfterEvent() lets an exception of a task pass; call it again to
    // go on with the rest.
    void eventStarted() { ++m_eventDepth; }

    void eventFinished() { --m_eventDepth; }

    void drainAfterEvent();

    // For a handler that runs several tasks inside one event (a port handing over a slice of
    // its backlog): runs, between two of them, the microtasks that would be due if each task
    // had been an event of its own. Lets an exception of a task pass, as drainAfterEvent() does.
    void drainBetweenTasks();

private:
    struct Running
    {
        int loopLevel;
        int eventDepth;
    };

    void runTasks();
    void wakeUp();
    void ensureWakeUp();
    bool atOutermost() const;
    void deleteRetired();

    std::deque<Task> m_tasks;
    // The tasks on the stack, innermost last: a task that opens an event loop has tasks of that
    // loop run above it.
    std::vector<Running> m_running;
    std::vector<QPointer<QObject>> m_retired;
    int m_eventDepth = 0;
    bool m_wakeUpPending = false;
    bool m_deletingRetired = false;
};

} // namespace qv
