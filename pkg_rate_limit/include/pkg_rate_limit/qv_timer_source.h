#pragma once

#include <QtGlobal>

#include <functional>
#include <map>
#include <memory>

namespace qv {

// One started one-shot timer. Cancelling is idempotent; a cancelled timer never fires.
class QVTimer
{
public:
    virtual ~QVTimer() = default;

    virtual void cancel() = 0;

    // True until the timer has fired or was cancelled.
    virtual bool isActive() const = 0;
};

// Where delays come from. Production code uses system(), which runs on the calling thread's Qt
// event loop; tests put a QVManualTimerSource in its place so that time only moves when the
// test says so.
class QVTimerSource
{
public:
    virtual ~QVTimerSource() = default;

    // Calls `callback` once, `milliseconds` from now, on the calling thread, unless the returned
    // timer is cancelled first. Dropping the returned pointer does not cancel the timer.
    virtual std::shared_ptr<QVTimer> start(int milliseconds, std::function<void()> callback) = 0;

    // Milliseconds on this source's clock (monotonic; only differences count).
    virtual qint64 now() const = 0;

    // The QTimer-based source of the calling thread.
    static QVTimerSource &system();
};

// A deterministic source for tests: timers fire only inside advance(), in the order of their
// due time (and of starting, for equal due times), each seeing now() equal to its due time.
class QVManualTimerSource : public QVTimerSource
{
public:
    QVManualTimerSource();
    ~QVManualTimerSource() override;
    QVManualTimerSource(const QVManualTimerSource &) = delete;
    QVManualTimerSource &operator=(const QVManualTimerSource &) = delete;

    std::shared_ptr<QVTimer> start(int milliseconds, std::function<void()> callback) override;

    qint64 now() const override { return m_now; }

    // Moves the clock forward by `milliseconds`, firing every timer that falls due on the way,
    // including timers that the fired callbacks start within the span.
    void advance(int milliseconds);

    // Timers started and neither fired nor cancelled.
    int activeCount() const;

private:
    class ManualTimer;

    struct Entry
    {
        std::shared_ptr<ManualTimer> timer;
        std::function<void()> callback;
    };

    qint64 m_now = 0;
    quint64 m_sequence = 0;
    std::map<std::pair<qint64, quint64>, Entry> m_entries;
};

} // namespace qv
