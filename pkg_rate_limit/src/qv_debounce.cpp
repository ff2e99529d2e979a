#include <pkg_rate_limit/qv_debounce.h>

#include <algorithm>
#include <vector>

namespace qv {

namespace {

// A call waits for `due`; its timer was armed for `timerDue`. A later call with a due time no
// earlier than the timer's only moves `due` and takes the new callback: the timer, when it
// fires early, is armed again for the rest. A burst of calls (a log entry each) thus costs one
// timer, not a timer made and thrown away per call.
struct Pending
{
    QVDebounce::Key key;
    std::shared_ptr<QVTimer> timer;
    qint64 due = 0;
    qint64 timerDue = 0;
    std::function<void()> callback;
};

struct Registry
{
    QVTimerSource *source = nullptr;
    // Few keys are ever pending at once; a list keeps the key free of hashing rules.
    std::vector<Pending> pending;

    QVTimerSource &timers() { return source ? *source : QVTimerSource::system(); }

    std::vector<Pending>::iterator find(const QVDebounce::Key &key)
    {
        return std::find_if(
            pending.begin(), pending.end(), [&](const Pending &p) { return p.key == key; });
    }
};

Registry &registry()
{
    thread_local Registry r;
    return r;
}

void fire(const QVDebounce::Key &key);

std::shared_ptr<QVTimer> arm(Registry &r, const QVDebounce::Key &key, qint64 due)
{
    const qint64 delay = std::max<qint64>(0, due - r.timers().now());
    return r.timers().start(int(delay), [key] { fire(key); });
}

void fire(const QVDebounce::Key &key)
{
    auto &r = registry();
    auto it = r.find(key);
    if (it == r.pending.end()) {
        return;
    }
    if (r.timers().now() < it->due) {
        it->timerDue = it->due;
        it->timer = arm(r, key, it->due);
        return;
    }
    auto callback = std::move(it->callback);
    r.pending.erase(it);
    callback();
}

} // namespace

void QVDebounce::debounce(const Key &key, int milliseconds, std::function<void()> callback)
{
    auto &r = registry();
    const qint64 due = r.timers().now() + std::max(0, milliseconds);
    auto it = r.find(key);
    if (it != r.pending.end() && it->timerDue <= due) {
        it->due = due;
        it->callback = std::move(callback);
        return;
    }
    cancel(key);
    Pending pending { key, nullptr, due, due, std::move(callback) };
    pending.timer = arm(r, key, due);
    r.pending.push_back(std::move(pending));
}

void QVDebounce::cancel(const Key &key)
{
    auto &r = registry();
    auto it = r.find(key);
    if (it == r.pending.end()) {
        return;
    }
    it->timer->cancel();
    r.pending.erase(it);
}

bool QVDebounce::isPending(const Key &key)
{
    auto &r = registry();
    return r.find(key) != r.pending.end();
}

int QVDebounce::pendingCount()
{
    return static_cast<int>(registry().pending.size());
}

void QVDebounce::setTimerSource(QVTimerSource *source)
{
    auto &r = registry();
    for (auto &p : r.pending) {
        p.timer->cancel();
    }
    r.pending.clear();
    r.source = source;
}

} // namespace qv
