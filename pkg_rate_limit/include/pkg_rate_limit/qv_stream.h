#pragma once

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace qv {

// One listener's hold on a stream: it can pause (events wait), resume and cancel (nothing more
// arrives, and the source is told).
class QVStreamSubscription
{
public:
    virtual ~QVStreamSubscription() = default;

    virtual void pause() = 0;

    virtual void resume() = 0;

    // Ends the subscription; a second cancel does nothing.
    virtual void cancel() = 0;

    virtual bool isPaused() const = 0;
};

// What a listener receives. With cancelOnError the first error ends the subscription.
template <class T> struct QVStreamHandlers
{
    std::function<void(const T &)> onData {};
    std::function<void(std::exception_ptr)> onError {};
    std::function<void()> onDone {};
    bool cancelOnError = false;
};

// A stream of values of T: nothing happens until it is listened to, and every listen makes its
// own subscription (for the streams that allow more than one).
template <class T> class QVStream
{
public:
    using ListenFunction =
        std::function<std::shared_ptr<QVStreamSubscription>(QVStreamHandlers<T>)>;

    explicit QVStream(ListenFunction listen)
        : m_listen(std::move(listen))
    { }

    std::shared_ptr<QVStreamSubscription> listen(QVStreamHandlers<T> handlers) const
    {
        return m_listen(std::move(handlers));
    }

private:
    ListenFunction m_listen;
};

// A synchronous single-subscription controller: while its one listener is listening and not
// paused, add(), addError() and close() reach it at once, inside the call; before the listen
// and during a pause events wait in order. After cancel, events are dropped.
template <class T> class QVStreamController
{
public:
    std::function<void()> onListen {};
    std::function<void()> onPause {};
    std::function<void()> onResume {};
    std::function<void()> onCancel {};

    QVStreamController()
        : m_state(std::make_shared<State>())
    {
        m_state->owner = this;
    }

    ~QVStreamController() { m_state->owner = nullptr; }

    QVStreamController(const QVStreamController &) = delete;
    QVStreamController &operator=(const QVStreamController &) = delete;

    // The controller's stream; listening a second time throws std::logic_error.
    QVStream<T> stream()
    {
        std::weak_ptr<State> weak = m_state;
        return QVStream<T>(
            [weak](QVStreamHandlers<T> handlers) -> std::shared_ptr<QVStreamSubscription> {
                auto state = weak.lock();
                if (!state || state->listened) {
                    throw std::logic_error("Stream has already been listened to.");
                }
                state->listened = true;
                state->handlers = std::move(handlers);
                auto subscription = std::make_shared<Subscription>(state);
                if (state->owner && state->owner->onListen) {
                    state->owner->onListen();
                }
                state->flush();
                return subscription;
            });
    }

    void add(const T &value) { m_state->push(Event { EventKind::Data, value, {} }); }

    void addError(std::exception_ptr error)
    {
        m_state->push(Event { EventKind::Error, std::nullopt, error });
    }

    // Ends the stream: the listener's onDone follows the events before it.
    void close()
    {
        if (m_state->closed) {
            return;
        }
        m_state->closed = true;
        m_state->push(Event { EventKind::Done, std::nullopt, {} });
    }

    bool isClosed() const { return m_state->closed; }

    bool hasListener() const { return m_state->listened && !m_state->cancelled; }

    bool isPaused() const { return m_state->pauseCount > 0; }

private:
    // A plain record rather than a variant: GCC 12 at -O3 reports the variant's moves as
    // maybe-uninitialized, which fails an optimised build.
    enum class EventKind { Data, Error, Done };

    struct Event
    {
        EventKind kind;
        std::optional<T> value;
        std::exception_ptr error;
    };

    struct State
    {
        QVStreamController *owner = nullptr;
        QVStreamHandlers<T> handlers;
        std::deque<Event> pending;
        int pauseCount = 0;
        bool listened = false;
        bool cancelled = false;
        bool closed = false;
        bool delivering = false;

        void push(Event event)
        {
            if (cancelled) {
                return;
            }
            pending.push_back(std::move(event));
            flush();
        }

        // Delivers waiting events while listening and not paused; a handler may pause, cancel or
        // add more, which this loop then respects in order.
        void flush()
        {
            if (delivering) {
                return;
            }
            delivering = true;
            while (listened && !cancelled && pauseCount == 0 && !pending.empty()) {
                Event event = std::move(pending.front());
                pending.pop_front();
                deliver(event);
            }
            delivering = false;
        }

        void deliver(Event &event)
        {
            if (event.kind == EventKind::Data) {
                // A copy: the handler may cancel, which drops the handlers while it runs.
                auto onData = handlers.onData;
                if (onData) {
                    onData(*event.value);
                }
            } else if (event.kind == EventKind::Error) {
                const bool cancelAfter = handlers.cancelOnError;
                auto onError = handlers.onError;
                if (cancelAfter) {
                    end(true);
                }
                if (onError) {
                    onError(event.error);
                }
            } else {
                auto onDone = handlers.onDone;
                end(false);
                if (onDone) {
                    onDone();
                }
            }
        }

        // The subscription is over: by cancel (the source is told) or by the end of the stream.
        void end(bool tellSource)
        {
            if (cancelled) {
                return;
            }
            cancelled = true;
            pending.clear();
            handlers = {};
            if (tellSource && owner && owner->onCancel) {
                owner->onCancel();
            }
        }
    };

    class Subscription : public QVStreamSubscription
    {
    public:
        explicit Subscription(std::shared_ptr<State> state)
            : m_state(std::move(state))
        { }

        void pause() override
        {
            if (m_state->cancelled) {
                return;
            }
            if (m_state->pauseCount++ == 0 && m_state->owner && m_state->owner->onPause) {
                m_state->owner->onPause();
            }
        }

        void resume() override
        {
            if (m_state->cancelled || m_state->pauseCount == 0) {
                return;
            }
            if (--m_state->pauseCount == 0) {
                if (m_state->owner && m_state->owner->onResume) {
                    m_state->owner->onResume();
                }
                m_state->flush();
            }
        }

        void cancel() override { m_state->end(true); }

        bool isPaused() const override { return m_state->pauseCount > 0; }

    private:
        std::shared_ptr<State> m_state;
    };

    std::shared_ptr<State> m_state;
};

// Turns a stream of S into a stream of T.
template <class S, class T = S> class QVStreamTransformer
{
public:
    virtual ~QVStreamTransformer() = default;

    virtual QVStream<T> bind(QVStream<S> stream) const = 0;
};

} // namespace qv
