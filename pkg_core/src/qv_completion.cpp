/*
 * Carries a one-time outcome, success or an exception, from a QVCompleter to the QVCompletion
 * copies that share its State. Reaching the outcome, or registering on a State that has one, posts
 * the callbacks to the calling thread's MicrotaskQueue, so none runs inside the call that caused
 * it. Chaining makes a new completer and settles it from a callback on the source; that callback
 * keeps the new State alive meanwhile.
 */
#include <pkg_core/qv_completion.h>
#include <pkg_core/qv_microtask_application.h>
#include <pkg_core/qv_microtask_queue.h>

namespace qv {

struct QVCompletion::State
{
    bool reached = false;
    bool observed = false;
    std::exception_ptr error;
    std::vector<Callback> callbacks;

    // Runs when the last holder of the State is gone, so no callback can still be added; a failure
    // that nobody observed is reported here.
    ~State()
    {
        if (reached && error && !observed) {
            reportUncaughtException(error);
        }
    }

    void reach(std::exception_ptr failure)
    {
        // The first outcome stands: fail() after complete() changes nothing, and its error is
        // dropped.
        if (reached) {
            return;
        }
        reached = true;
        error = std::move(failure);
        std::vector<Callback> pending;
        // Emptying the list lets each callback, with the States it captured, be released after it
        // has run, even while this State lives on.
        pending.swap(callbacks);
        for (auto &callback : pending) {
            MicrotaskQueue::schedule([callback = std::move(callback), e = error] { callback(e); });
        }
    }

    void addCallback(Callback callback)
    {
        observed = true;
        if (reached) {
            MicrotaskQueue::schedule([callback = std::move(callback), e = error] { callback(e); });
        } else {
            callbacks.push_back(std::move(callback));
        }
    }
};

QVCompletion::QVCompletion()
    : m_state(std::make_shared<State>())
{
    m_state->reached = true;
}

QVCompletion::QVCompletion(std::shared_ptr<State> state)
    : m_state(std::move(state))
{ }

QVCompletion QVCompletion::failed(std::exception_ptr error)
{
    auto state = std::make_shared<State>();
    state->reached = true;
    state->error = std::move(error);
    return QVCompletion(std::move(state));
}

QVCompletion QVCompletion::all(const std::vector<QVCompletion> &completions)
{
    QVCompleter result;
    // With an empty list no callback would ever count down, so a microtask completes the result.
    if (completions.empty()) {
        MicrotaskQueue::schedule([result]() mutable { result.complete(); });
        return result.completion();
    }

    struct Join
    {
        QVCompleter result;
        std::size_t remaining = 0;
        std::exception_ptr firstFailure;
    };

    auto join = std::make_shared<Join>();
    join->result = result;
    join->remaining = completions.size();
    for (const auto &completion : completions) {
        completion.whenDone([join](std::exception_ptr error) {
            if (error && !join->firstFailure) {
                join->firstFailure = error;
            }
            // Waits for all, also after a failure: of three with the second failing, remaining
            // goes 3, 2, 1, 0 and only the last callback fails the result. The failure kept is the
            // first to arrive, not the first in the list.
            if (--join->remaining == 0) {
                if (join->firstFailure) {
                    join->result.fail(join->firstFailure);
                } else {
                    join->result.complete();
                }
            }
        });
    }
    return result.completion();
}

bool QVCompletion::isDone() const
{
    return m_state->reached;
}

bool QVCompletion::isFailed() const
{
    return m_state->reached && m_state->error;
}

std::exception_ptr QVCompletion::error() const
{
    return m_state->error;
}

void QVCompletion::whenDone(Callback callback) const
{
    m_state->addCallback(std::move(callback));
}

QVCompletion QVCompletion::thenImpl(std::function<QVCompletion()> step) const
{
    QVCompleter result;
    whenDone([result, step = std::move(step)](std::exception_ptr error) mutable {
        if (error) {
            result.fail(error);
            return;
        }
        try {
            result.completeWith(step());
        } catch (...) {
            result.fail(std::current_exception());
        }
    });
    return result.completion();
}

QVCompletion QVCompletion::onError(std::function<void(std::exception_ptr)> handler) const
{
    QVCompleter result;
    whenDone([result, handler = std::move(handler)](std::exception_ptr error) mutable {
        if (!error) {
            result.complete();
            return;
        }
        try {
            // A handler that returns turns the failure into success; one that throws replaces it
            // with its own exception.
            handler(error);
            result.complete();
        } catch (...) {
            result.fail(std::current_exception());
        }
    });
    return result.completion();
}

QVCompleter::QVCompleter()
    : m_state(std::make_shared<QVCompletion::State>())
{ }

QVCompletion QVCompleter::completion() const
{
    return QVCompletion(m_state);
}

bool QVCompleter::isDone() const
{
    return m_state->reached;
}

void QVCompleter::complete()
{
    m_state->reach(nullptr);
}

void QVCompleter::fail(std::exception_ptr error)
{
    m_state->reach(std::move(error));
}

void QVCompleter::completeWith(const QVCompletion &other)
{
    if (other.isDone()) {
        // Already reached: take its outcome now, which also marks it observed.
        other.m_state->observed = true;
        m_state->reach(other.error());
        return;
    }
    // The callback holds the State itself, since this completer may be gone when the other
    // finishes.
    auto state = m_state;
    other.whenDone([state](std::exception_ptr error) { state->reach(std::move(error)); });
}

} // namespace qv
