#include <pkg_core/qv_microtask_queue.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace qv {

MicrotaskQueue &MicrotaskQueue::current()
{
    thread_local MicrotaskQueue queue;
    return queue;
}

void MicrotaskQueue::post(Task task)
{
    const bool wasEmpty = m_tasks.empty();
    m_tasks.push_back(std::move(task));
    if (!wasEmpty || m_draining) {
        return;
    }
    // A wake-up for the window thread: draining happens after this (empty) event at the latest.
    auto *app = QCoreApplication::instance();
    if (app && app->thread() == QThread::currentThread()) {
        QMetaObject::invokeMethod(
            app, [] { MicrotaskQueue::current().drain(); }, Qt::QueuedConnection);
    }
}

void MicrotaskQueue::drain()
{
    if (m_draining) {
        return;
    }
    m_draining = true;

    struct Reset
    {
        bool &flag;

        ~Reset() { flag = false; }
    } reset { m_draining };

    while (!m_tasks.empty()) {
        Task task = std::move(m_tasks.front());
        m_tasks.pop_front();
        task();
    }
}

} // namespace qv
