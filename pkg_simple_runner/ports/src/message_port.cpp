#include <pkg_core/qv_microtask_queue.h>
#include <pkg_simple_runner/receive_port.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace qv {

namespace {

// How long one turn of a thread's event loop may spend handing over waiting messages before
// it gives painting, input and timers their turn.
std::atomic<std::chrono::microseconds::rep> g_sliceBudget { ReceivePort::kSliceBudget.count() };

QEvent::Type deliveryEventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

class ThreadMailbox;

// Lives on the listening thread; a delivery event it receives hands a slice of the thread's
// waiting messages to their handlers. The event carries no data: messages pass only through
// the mailbox's mutex, which is what orders the sender's writes before the receiver's reads
// (also for ThreadSanitizer, which cannot see Qt's own locking).
class MailboxReceiver : public QObject
{
public:
    explicit MailboxReceiver(ThreadMailbox *mailbox)
        : m_mailbox(mailbox)
    { }

protected:
    void customEvent(QEvent *event) override;

private:
    ThreadMailbox *m_mailbox; // owns this object
};

// The messages waiting for one thread, for every port listened to on it, in the order sent.
// One mailbox per thread is what keeps the order across ports (a run's messages and, on a port
// of its own, its completion). A backlog is handed over in slices of at most kSliceBudget, each
// slice one posted event, so a burst of thousands of messages never holds the thread's event
// loop for more than a slice. Since what is left goes behind whatever the thread has waiting
// by then, a task that must run after messages sent before it is itself sent on a port.
class ThreadMailbox
{
public:
    struct Item
    {
        std::weak_ptr<PortChannel> channel;
        PortMessage message;
    };

    // The calling thread's mailbox, made on first use; it stops taking messages when the
    // thread ends.
    static std::shared_ptr<ThreadMailbox> current();

    ThreadMailbox()
        : m_receiver(new MailboxReceiver(this))
    { }

    void push(Item item)
    {
        std::lock_guard lock(m_mutex);
        if (!m_receiver) {
            return;
        }
        m_items.push_back(std::move(item));
        wakeLocked();
    }

    // The thread is ending: nothing more is delivered, and the receiver goes with it.
    void detach()
    {
        MailboxReceiver *receiver = nullptr;
        {
            std::lock_guard lock(m_mutex);
            receiver = m_receiver;
            m_receiver = nullptr;
            m_items.clear();
        }
        m_taken.clear();
        delete receiver;
    }

    void deliverSlice();

private:
    void wakeLocked()
    {
        if (!m_wakePending && m_receiver) {
            m_wakePending = true;
            QCoreApplication::postEvent(m_receiver, new QEvent(deliveryEventType()));
        }
    }

    std::mutex m_mutex;
    std::deque<Item> m_items;
    bool m_wakePending = false;
    MailboxReceiver *m_receiver;
    // Messages taken from m_items in one go and not yet handed over; older than any in m_items.
    // Only the listening thread touches them, so a slice takes the mutex once, not per message,
    // and a sender seldom waits for it.
    std::deque<Item> m_taken;
};

struct MailboxHolder
{
    std::shared_ptr<ThreadMailbox> mailbox;

    ~MailboxHolder()
    {
        if (mailbox) {
            mailbox->detach();
        }
    }
};

std::shared_ptr<ThreadMailbox> ThreadMailbox::current()
{
    thread_local MailboxHolder holder;
    if (!holder.mailbox) {
        holder.mailbox = std::make_shared<ThreadMailbox>();
    }
    return holder.mailbox;
}

void MailboxReceiver::customEvent(QEvent *)
{
    m_mailbox->deliverSlice();
}

} // namespace

// The shared state of one port. Until it is listened to, messages wait here (and a polling
// receiver takes them from here); once listened to, they go to the listening thread's mailbox.
class PortChannel : public std::enable_shared_from_this<PortChannel>
{
public:
    void post(const PortMessage &message)
    {
        std::shared_ptr<ThreadMailbox> mailbox;
        {
            std::lock_guard lock(m_mutex);
            if (m_closed) {
                return;
            }
            if (!m_mailbox) {
                m_queue.push_back(message);
                m_wake.notify_all();
                return;
            }
            mailbox = m_mailbox;
        }
        // Outside the port's mutex, so that the listening thread seldom waits for a sender. One
        // sender's messages still arrive in the order sent; a message that arrives after close()
        // is dropped on delivery.
        mailbox->push({ weak_from_this(), message });
    }

    void listen(ReceivePort::Handler handler)
    {
        auto mailbox = ThreadMailbox::current();
        std::lock_guard lock(m_mutex);
        if (m_closed) {
            return;
        }
        m_handler.store(std::make_shared<const ReceivePort::Handler>(std::move(handler)));
        m_mailbox = std::move(mailbox);
        for (auto &message : m_queue) {
            m_mailbox->push({ weak_from_this(), std::move(message) });
        }
        m_queue.clear();
    }

    std::optional<PortMessage> take(int timeoutMs)
    {
        const std::lock_guard receiving(m_receiveMutex);
        if (m_closed) {
            m_taken.clear();
            return std::nullopt;
        }
        if (m_taken.empty()) {
            std::unique_lock lock(m_mutex);
            const auto ready = [this] { return m_closed || !m_queue.empty(); };
            if (timeoutMs < 0) {
                m_wake.wait(lock, ready);
            } else {
                m_wake.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
            }
            m_taken.swap(m_queue);
        }
        return popTaken();
    }

    std::optional<PortMessage> tryTake()
    {
        const std::lock_guard receiving(m_receiveMutex);
        if (m_closed) {
            m_taken.clear();
            return std::nullopt;
        }
        if (m_taken.empty()) {
            const std::lock_guard lock(m_mutex);
            m_taken.swap(m_queue);
        }
        return popTaken();
    }

    void close()
    {
        std::shared_ptr<const ReceivePort::Handler> handler;
        {
            std::lock_guard lock(m_mutex);
            if (m_closed) {
                return;
            }
            m_closed = true;
            m_queue.clear();
            m_mailbox.reset();
            // Destroyed outside the lock: close() may run inside the handler itself.
            handler = m_handler.exchange(nullptr);
            m_wake.notify_all();
        }
    }

    bool isClosed() const
    {
        std::lock_guard lock(m_mutex);
        return m_closed;
    }

    // Hands one message from the mailbox to the handler; a closed port drops it. Runs on the
    // listening thread without the port's mutex, which the senders take for every message.
    void deliver(const PortMessage &message)
    {
        // A reference held for the call: close() may run inside the handler itself.
        const std::shared_ptr<const ReceivePort::Handler> handler = m_handler.load();
        if (handler && *handler) {
            (*handler)(message);
        }
    }

private:
    std::optional<PortMessage> popTaken()
    {
        if (m_taken.empty()) {
            return std::nullopt;
        }
        PortMessage message = std::move(m_taken.front());
        m_taken.pop_front();
        return message;
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<PortMessage> m_queue;
    // Written under m_mutex; atomic so that a polling receiver can see a close without it.
    std::atomic<bool> m_closed = false;
    // A polling receiver takes every waiting message at once and hands them out from here, so
    // that it takes the senders' mutex once per batch, not per message. What is left here when
    // the port closes is dropped by the next take.
    std::mutex m_receiveMutex;
    std::deque<PortMessage> m_taken;
    std::shared_ptr<ThreadMailbox> m_mailbox;
    // Set by listen() and taken by close(): null before, after, and on a polled port.
    std::atomic<std::shared_ptr<const ReceivePort::Handler>> m_handler;
};

namespace {

void ThreadMailbox::deliverSlice()
{
    {
        std::lock_guard lock(m_mutex);
        m_wakePending = false;
        if (m_taken.empty()) {
            m_taken.swap(m_items);
        }
    }

    // Whatever ends the slice (its budget, or a handler or microtask that throws), what is
    // left gets a delivery event of its own, behind whatever the thread has waiting meanwhile.
    struct Leave
    {
        ThreadMailbox &mailbox;

        ~Leave()
        {
            std::lock_guard lock(mailbox.m_mutex);
            if (!mailbox.m_taken.empty() || !mailbox.m_items.empty()) {
                mailbox.wakeLocked();
            }
        }
    } leave { *this };

    auto &microtasks = MicrotaskQueue::current();
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::microseconds(g_sliceBudget.load());
    while (!m_taken.empty()) {
        const Item item = std::move(m_taken.front());
        m_taken.pop_front();
        if (auto channel = item.channel.lock()) {
            channel->deliver(item.message);
            // Everything this message's handling started finishes before the next is handled.
            microtasks.drainBetweenTasks();
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return;
        }
    }
}

} // namespace

void SendPort::send(const PortMessage &message) const
{
    if (m_channel) {
        m_channel->post(message);
    }
}

ReceivePort::ReceivePort()
    : m_channel(std::make_shared<PortChannel>())
{ }

ReceivePort::~ReceivePort()
{
    close();
}

SendPort ReceivePort::sendPort() const
{
    return SendPort(m_channel);
}

void ReceivePort::listen(Handler handler)
{
    m_channel->listen(std::move(handler));
}

std::optional<PortMessage> ReceivePort::receive(int timeoutMs)
{
    return m_channel->take(timeoutMs);
}

std::optional<PortMessage> ReceivePort::tryReceive()
{
    return m_channel->tryTake();
}

void ReceivePort::setSliceBudget(std::chrono::microseconds budget)
{
    g_sliceBudget = budget.count();
}

void ReceivePort::close()
{
    m_channel->close();
}

bool ReceivePort::isClosed() const
{
    return m_channel->isClosed();
}

} // namespace qv
