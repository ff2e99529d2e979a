#pragma once

#include <pkg_rate_limit/qv_stream.h>
#include <pkg_rate_limit/qv_timer_source.h>

#include <algorithm>
#include <optional>

namespace qv {

// Thins out a fast stream: a value that arrives while no window is open is emitted at once and
// opens a window; values that arrive inside the window wait, each replacing the one before, and
// the last of them is emitted when the window ends. The window is not extended by later values,
// so a burst gives its first value at once, then at most one value per window, and always ends
// with its last value. The input finishing inside a window closes the output after the trailing
// value.
//
// Configuration, in order: the window length, the longest time a waiting value may wait (the
// window ends at the shorter of the two), whether a value that opens a window is emitted at once
// (leading) and whether the waiting value is emitted at the window's end (trailing). The log
// store uses 100 ms, 100 ms, leading and trailing.
template <class T> class QVDebouncer : public QVStreamTransformer<T>
{
public:
    QVDebouncer(
        int windowMs, int maxWaitMs, bool leading, bool trailing, QVTimerSource *timers = nullptr)
        : m_windowMs(std::max(0, std::min(windowMs, maxWaitMs)))
        , m_leading(leading)
        , m_trailing(trailing)
        , m_timers(timers)
    { }

    // The output for `input`. Nothing is subscribed until the output is listened to; each
    // listen subscribes to the input anew with state of its own, which lives as long as the
    // subscription that listen() returns (dropping that subscription cancels the input).
    QVStream<T> bind(QVStream<T> input) const override
    {
        const Config config { m_windowMs, m_leading, m_trailing, m_timers };
        return QVStream<T>([config, input](QVStreamHandlers<T> handlers) {
            auto state = std::make_shared<State>(config);
            return state->start(input, std::move(handlers));
        });
    }

private:
    struct Config
    {
        int windowMs;
        bool leading;
        bool trailing;
        QVTimerSource *timers;
    };

    struct State : std::enable_shared_from_this<State>
    {
        explicit State(Config c)
            : config(c)
        { }

        Config config;
        QVStreamController<T> output;
        std::shared_ptr<QVStreamSubscription> source;
        std::shared_ptr<QVTimer> window;
        std::optional<T> pending;
        bool done = false;

        QVTimerSource &timers() const
        {
            return config.timers ? *config.timers : QVTimerSource::system();
        }

        std::shared_ptr<QVStreamSubscription> start(
            const QVStream<T> &input, QVStreamHandlers<T> handlers)
        {
            // Only the listener's subscription owns the state; the input's handlers, the output's
            // hooks and the window timer look at it through weak references.
            std::weak_ptr<State> weak = this->shared_from_this();
            output.onPause = [weak] {
                if (auto self = weak.lock(); self && self->source) {
                    self->source->pause();
                }
            };
            output.onResume = [weak] {
                if (auto self = weak.lock(); self && self->source) {
                    self->source->resume();
                }
            };
            output.onCancel = [weak] {
                if (auto self = weak.lock()) {
                    self->cancel();
                }
            };
            const bool cancelOnError = handlers.cancelOnError;
            m_cancelOnError = cancelOnError;
            auto inner = output.stream().listen(std::move(handlers));
            source = input.listen({ .onData =
                                        [weak](const T &value) {
                                            if (auto self = weak.lock()) {
                                                self->onData(value);
                                            }
                                        },
                .onError =
                    [weak](std::exception_ptr e) {
                        if (auto self = weak.lock()) {
                            self->onError(e);
                        }
                    },
                .onDone =
                    [weak] {
                        if (auto self = weak.lock()) {
                            self->onDone();
                        }
                    },
                .cancelOnError = cancelOnError });
            return std::make_shared<Subscription>(this->shared_from_this(), std::move(inner));
        }

        ~State()
        {
            dropWindow();
            if (auto s = std::move(source)) {
                s->cancel();
            }
        }

        void onData(const T &value)
        {
            pending = value;
            if (window) {
                return;
            }
            if (config.leading) {
                pending.reset();
                output.add(value);
            }
            openWindow();
        }

        void openWindow()
        {
            std::weak_ptr<State> weak = this->shared_from_this();
            window = timers().start(config.windowMs, [weak] {
                if (auto self = weak.lock()) {
                    self->onWindowEnd();
                }
            });
        }

        void onWindowEnd()
        {
            window.reset();
            if (pending) {
                T value = std::move(*pending);
                pending.reset();
                if (config.trailing) {
                    output.add(value);
                }
            }
            if (done) {
                finish();
            }
        }

        void onError(std::exception_ptr error)
        {
            if (m_cancelOnError) {
                dropWindow();
                pending.reset();
                output.addError(error);
                finish();
                return;
            }
            output.addError(error);
        }

        void onDone()
        {
            done = true;
            if (window && window->isActive()) {
                return;
            }
            dropWindow();
            finish();
        }

        void cancel()
        {
            dropWindow();
            pending.reset();
            if (auto s = std::move(source)) {
                s->cancel();
            }
        }

        void finish()
        {
            output.close();
            source.reset();
        }

        void dropWindow()
        {
            if (auto w = std::move(window)) {
                w->cancel();
            }
        }

        bool m_cancelOnError = false;
    };

    // The listener's handle. It owns the per-listen state: let go of it only after cancel.
    class Subscription : public QVStreamSubscription
    {
    public:
        Subscription(std::shared_ptr<State> state, std::shared_ptr<QVStreamSubscription> inner)
            : m_state(std::move(state))
            , m_inner(std::move(inner))
        { }

        void pause() override { m_inner->pause(); }

        void resume() override { m_inner->resume(); }

        void cancel() override { m_inner->cancel(); }

        bool isPaused() const override { return m_inner->isPaused(); }

    private:
        std::shared_ptr<State> m_state;
        std::shared_ptr<QVStreamSubscription> m_inner;
    };

    int m_windowMs;
    bool m_leading;
    bool m_trailing;
    QVTimerSource *m_timers;
};

} // namespace qv
