#include <pkg_core/qv_microtask_queue.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <algorithm>

namespace qv {

namespace {

int currentLoopLevel()
{
    return QThread::currentThread()->loopLevel();
}

} // namespace

MicrotaskQueue &MicrotaskQueue::current()
{
    thread_local MicrotaskQueue queue;
    return queue;
}

void MicrotaskQueue::post(Task task)
{
    m_tasks.push_back(std::move(task));
    ensureWakeUp();
}

void MicrotaskQueue::ensureWakeUp()
{
    if (m_wakeUpPending) {
        return;
    }
    auto *app = QCoreApplication::instance();
    if (app && app->thread() == QThread::currentThread()) {
        m_wakeUpPending = true;
        QMetaObject::invokeMethod(
            app, [] { MicrotaskQueue::current().wakeUp(); }, Qt::QueuedConnection);
    }
}

void MicrotaskQueue::wakeUp()
{
    m_wakeUpPending = false;
    // Delivered straight by the outermost loop: the drain after this very event follows.
    if (m_running.empty() && m_eventDepth == 1) {
        return;
    }
    // Otherwise some event loop delivers it: inside a running task that loop is one the task
    // opened, and it runs the tasks queued meanwhile.
    runTasks();
    if (atOutermost()) {
        deleteRetired();
    }
}

void MicrotaskQueue::drain()
{
    if (!m_running.empty()) {
        return;
    }
    runTasks();
    if (atOutermost()) {
        deleteRetired();
    }
}

void MicrotaskQueue::drainAfterEvent()
{
    if (m_running.empty()) {
        if (m_eventDepth == 0) {
            runTasks();
            if (atOutermost()) {
                deleteRetired();
            }
        }
        return;
    }
    // An event delivered directly inside the innermost task, by an event loop that task has
    // started (its exec() raised the loop level). An event the task merely sends itself finds the
    // loop level unchanged and runs nothing, so tasks never interleave without a loop.
    const Running &innermost = m_running.back();
    if (m_eventDepth == innermost.eventDepth && currentLoopLevel() > innermost.loopLevel) {
        runTasks();
    }
}

void MicrotaskQueue::drainBetweenTasks()
{
    // The point between two tasks is the point after the first one's event.
    --m_eventDepth;

    struct Reenter
    {
        int &depth;

        ~Reenter() { ++depth; }
    } reenter { m_eventDepth };

    drainAfterEvent();
}

void MicrotaskQueue::runTasks()
{
    struct Leave
    {
        MicrotaskQueue &queue;

        ~Leave()
        {
            // A task threw: whatever is left still gets a wake-up.
            if (!queue.m_tasks.empty()) {
                queue.ensureWakeUp();
            }
        }
    } leave { *this };

    while (!m_tasks.empty()) {
        Task task = std::move(m_tasks.front());
        m_tasks.pop_front();
        m_running.push_back({ currentLoopLevel(), m_eventDepth });

        struct Pop
        {
            std::vector<Running> &running;

            ~Pop() { running.pop_back(); }
        } pop { m_running };

        task();
    }
}

void MicrotaskQueue::retire(QObject *object)
{
    if (!object) {
        return;
    }
    m_retired.emplace_back(object);
    // The next drain at the outermost level deletes it; make sure there is one.
    ensureWakeUp();
}

std::size_t MicrotaskQueue::retiredCount() const
{
    return static_cast<std::size_t>(std::count_if(
        m_retired.begin(), m_retired.end(), [](const auto &object) { return !object.isNull(); }));
}

bool MicrotaskQueue::atOutermost() const
{
    // Loop level 1 is the application's own exec(); 0 is code that drives events by hand.
    return m_eventDepth == 0 && m_running.empty() && currentLoopLevel() <= 1;
}

void MicrotaskQueue::deleteRetired()
{
    if (m_deletingRetired) {
        return;
    }
    m_deletingRetired = true;
    // Deleting may retire more (a consumer inside a deleted widget): go on until none is left.
    while (!m_retired.empty()) {
        std::vector<QPointer<QObject>> batch;
        batch.swap(m_retired);
        for (const auto &object : batch) {
            delete object.data();
        }
    }
    m_deletingRetired = false;
}

} // namespace qv
