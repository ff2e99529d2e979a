#include <pkg_simple_runner/receive_port.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace qv {

namespace {

QEvent::Type deliveryEventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// Lives on the listening thread; each delivery event it receives hands one message to the
// handler. The event carries no data: messages pass only through the channel's mutex, which
// is what orders the sender's writes before the receiver's reads (also for ThreadSanitizer,
// which cannot see Qt's own locking).
class PortReceiver : public QObject
{
public:
    explicit PortReceiver(std::weak_ptr<PortChannel> channel)
        : m_channel(std::move(channel))
    { }

protected:
    void customEvent(QEvent *event) override;

private:
    std::weak_ptr<PortChannel> m_channel;
};

} // namespace

// The shared state of one port. A sender posts, under the lock, one delivery event per message
// to the receiver object, which lives on the listening thread. Qt keeps the posted events of a
// thread in the order posted, across senders and receivers, so messages and the completion of
// a run (posted by the worker after its last message) arrive in the order sent.
class PortChannel : public std::enable_shared_from_this<PortChannel>
{
public:
    void post(const PortMessage &message)
    {
        std::lock_guard lock(m_mutex);
        if (m_closed) {
            return;
        }
        m_queue.push_back(message);
        if (m_receiver) {
            postDelivery();
        }
        m_wake.notify_all();
    }

    void listen(ReceivePort::Handler handler)
    {
        auto *receiver = new PortReceiver(weak_from_this());
        std::lock_guard lock(m_mutex);
        if (m_closed) {
            delete receiver;
            return;
        }
        m_handler = std::move(handler);
        m_receiver = receiver;
        for (std::size_t i = 0; i < m_queue.size(); ++i) {
            postDelivery();
        }
    }

    std::optional<PortMessage> take(int timeoutMs)
    {
        std::unique_lock lock(m_mutex);
        const auto ready = [this] { return m_closed || !m_queue.empty(); };
        if (timeoutMs < 0) {
            m_wake.wait(lock, ready);
        } else {
            m_wake.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
        }
        return popLocked();
    }

    std::optional<PortMessage> tryTake()
    {
        std::lock_guard lock(m_mutex);
        return popLocked();
    }

    void close()
    {
        QObject *receiver = nullptr;
        ReceivePort::Handler handler;
        {
            std::lock_guard lock(m_mutex);
            if (m_closed) {
                return;
            }
            m_closed = true;
            m_queue.clear();
            receiver = m_receiver;
            m_receiver = nullptr;
            handler = std::move(m_handler);
            m_wake.notify_all();
        }
        // No sender can reach the receiver any more: senders post only under the lock and only
        // while m_receiver is set. Deliveries still posted find the queue empty. The receiver
        // goes later, since close() may run inside one of its own deliveries.
        if (receiver) {
            receiver->deleteLater();
        }
    }

    bool isClosed() const
    {
        std::lock_guard lock(m_mutex);
        return m_closed;
    }

    void deliverOne()
    {
        std::optional<PortMessage> message;
        ReceivePort::Handler handler;
        {
            std::lock_guard lock(m_mutex);
            message = popLocked();
            handler = m_handler;
        }
        if (message && handler) {
            handler(*message);
        }
    }

private:
    void postDelivery()
    {
        QCoreApplication::postEvent(m_receiver, new QEvent(deliveryEventType()));
    }

    std::optional<PortMessage> popLocked()
    {
        if (m_queue.empty()) {
            return std::nullopt;
        }
        PortMessage message = std::move(m_queue.front());
        m_queue.pop_front();
        return message;
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<PortMessage> m_queue;
    bool m_closed = false;
    QObject *m_receiver = nullptr;
    ReceivePort::Handler m_handler;
};

void PortReceiver::customEvent(QEvent *)
{
    // A weak reference: a pending delivery does not keep a port alive that nobody can send on.
    if (auto channel = m_channel.lock()) {
        channel->deliverOne();
    }
}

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

void ReceivePort::close()
{
    m_channel->close();
}

bool ReceivePort::isClosed() const
{
    return m_channel->isClosed();
}

} // namespace qv
