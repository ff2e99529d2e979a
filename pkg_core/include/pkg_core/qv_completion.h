#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace qv {

// The completion of an asynchronous operation that gives no value: it is reached once, either
// successfully or with a failure (an exception). It stands where a future would: callers chain
// continuations on it and the continuations run as microtasks (MicrotaskQueue) of the thread that
// reaches the completion, never synchronously inside complete() or inside whenDone()/then().
//
//   QVCompleter done;                         // the producer keeps the completer
//   QVCompletion c = done.completion();       // and hands out the completion
//   c.then([] { ... })                        // runs after success; a throw fails the result
//    .then([] { return otherStep(); })        // a step that returns a QVCompletion is awaited
//    .onError([](std::exception_ptr e) {...}); // handles a failure; the result then succeeds
//   done.complete();                          // or done.fail(std::current_exception())
//
// Copies share one state. A completion is used on one thread: the thread that completes it
// runs its continuations. A failure that nobody ever observes (no whenDone/then/onError before
// the last copy goes) is handed to reportUncaughtException, as an unhandled failure must not
// vanish.
class QVCompletion
{
public:
    using Callback = std::function<void(std::exception_ptr)>;

    // An already reached, successful completion.
    QVCompletion();

    static QVCompletion done() { return QVCompletion(); }

    // An already reached, failed completion.
    static QVCompletion failed(std::exception_ptr error);

    // Reached when all given completions are reached; fails with the first failure (in the order
    // in which they failed) once all are reached. An empty list gives a completion that is
    // reached in the next microtask.
    static QVCompletion all(const std::vector<QVCompletion> &completions);

    bool isDone() const;

    bool isFailed() const;

    // The failure once failed; null otherwise.
    std::exception_ptr error() const;

    // Runs `callback` in a microtask once reached, with null on success or the failure.
    void whenDone(Callback callback) const;

    // Runs `step` after success. A step returning void completes the result when it returns; a
    // step returning QVCompletion completes the result with that completion. A failure of this
    // completion skips the step and passes to the result; a step that throws fails the result.
    template <class F> QVCompletion then(F step) const;

    // Runs `handler` with the failure when this completion fails; the result is then reached
    // successfully when the handler returns, or fails when the handler throws. Success passes.
    QVCompletion onError(std::function<void(std::exception_ptr)> handler) const;

private:
    friend class QVCompleter;
    struct State;

    explicit QVCompletion(std::shared_ptr<State> state);

    QVCompletion thenImpl(std::function<QVCompletion()> step) const;

    std::shared_ptr<State> m_state;
};

// The producer's side of a QVCompletion.
class QVCompleter
{
public:
    QVCompleter();

    QVCompletion completion() const;

    bool isDone() const;

    // Reaches the completion successfully; later calls of complete() or fail() are ignored.
    void complete();

    // Reaches the completion with a failure; later calls of complete() or fail() are ignored.
    void fail(std::exception_ptr error);

    // Completes when `other` is reached, with its outcome.
    void completeWith(const QVCompletion &other);

private:
    std::shared_ptr<QVCompletion::State> m_state;
};

template <class F> QVCompletion QVCompletion::then(F step) const
{
    if constexpr (std::is_same_v<std::invoke_result_t<F>, QVCompletion>) {
        return thenImpl(std::function<QVCompletion()>(std::move(step)));
    } else {
        return thenImpl([step = std::move(step)]() mutable {
            step();
            return QVCompletion();
        });
    }
}

} // namespace qv
