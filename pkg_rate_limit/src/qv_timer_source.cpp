#include <pkg_rate_limit/qv_timer_source.h>

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace qv {

namespace {

// A QTimer that outlives the handle it was started with: dropping the handle does not cancel it
// (the callers of a timer source may start one and forget it), cancel() does.
class QtTimer : public QVTimer
{
public:
    QtTimer(int milliseconds, std::function<void()> callback)
        : m_state(std::make_shared<State>())
    {
        auto *timer = new QTimer;
        m_state->timer = timer;
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        // The callback may cancel or drop this very timer; the QTimer is therefore only ever
        // released with deleteLater, never inside its own timeout. The state, not the handle,
        // is what the timeout holds on to.
        QObject::connect(
            timer, &QTimer::timeout, timer, [state = m_state, cb = std::move(callback)] {
                const std::function<void()> run = cb;
                release(*state);
                run();
            });
        timer->start(std::max(0, milliseconds));
    }

    void cancel() override { release(*m_state); }

    bool isActive() const override { return m_state->timer != nullptr; }

private:
    struct State
    {
        QTimer *timer = nullptr;
    };

    static void release(State &state)
    {
        if (!state.timer) {
            return;
        }
        QTimer *timer = state.timer;
        state.timer = nullptr;
        timer->stop();
        QObject::disconnect(timer, &QTimer::timeout, nullptr, nullptr);
        timer->deleteLater();
    }

    std::shared_ptr<State> m_state;
};

class SystemTimerSource : public QVTimerSource
{
public:
    SystemTimerSource() { m_clock.start(); }

    std::shared_ptr<QVTimer> start(int milliseconds, std::function<void()> callback) override
    {
        return std::make_shared<QtTimer>(milliseconds, std::move(callback));
    }

    qint64 now() const override { return m_clock.elapsed(); }

private:
    QElapsedTimer m_clock;
};

} // namespace

QVTimerSource &QVTimerSource::system()
{
    thread_local SystemTimerSource source;
    return source;
}

class QVManualTimerSource::ManualTimer : public QVTimer
{
public:
    void cancel() override { m_active = false; }

    bool isActive() const override { return m_active; }

    bool m_active = true;
};

QVManualTimerSource::QVManualTimerSource() = default;

QVManualTimerSource::~QVManualTimerSource()
{
    for (auto &[key, entry] : m_entries) {
        entry.timer->cancel();
    }
}

std::shared_ptr<QVTimer> QVManualTimerSource::start(
    int milliseconds, std::function<void()> callback)
{
    auto timer = std::make_shared<ManualTimer>();
    m_entries.emplace(std::make_pair(m_now + std::max(0, milliseconds), m_sequence++),
        Entry { timer, std::move(callback) });
    return timer;
}

void QVManualTimerSource::advance(int milliseconds)
{
    const qint64 target = m_now + std::max(0, milliseconds);
    while (!m_entries.empty() && m_entries.begin()->first.first <= target) {
        auto node = m_entries.extract(m_entries.begin());
        Entry &entry = node.mapped();
        if (!entry.timer->isActive()) {
            continue;
        }
        m_now = node.key().first;
        entry.timer->m_active = false;
        entry.callback();
    }
    m_now = target;
}

int QVManualTimerSource::activeCount() const
{
    int count = 0;
    for (const auto &[key, entry] : m_entries) {
        count += entry.timer->isActive() ? 1 : 0;
    }
    return count;
}

} // namespace qv
