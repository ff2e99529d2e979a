#include <pkg_rate_limit/qv_debounce.h>

#include <algorithm>
#include <vector>

namespace qv {

namespace {

struct Pending
{
    QVDebounce::Key key;
    std::shared_ptr<QVTimer> timer;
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

} // namespace

void QVDebounce::debounce(const Key &key, int milliseconds, std::function<void()> callback)
{
    cancel(key);
    auto &r = registry();
    auto timer = r.timers().start(milliseconds, [key, cb = std::move(callback)] {
        auto &reg = registry();
        auto it = reg.find(key);
        if (it != reg.pending.end()) {
            reg.pending.erase(it);
        }
        cb();
    });
    r.pending.push_back(Pending { key, std::move(timer) });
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
