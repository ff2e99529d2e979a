#pragma once

#include <QObject>

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace qv {

// Lets parts of the feedback overlay claim the back action before the application sees it, in
// ascending order of priority. A desktop has no system back action: Escape and the mouse's back
// button stand for it. The interceptor watches the application's input only while at least one
// callback is stored.
class BackActionInterceptor : public QObject
{
public:
    // Returns true when it has handled the back action.
    using Callback = std::function<bool()>;

    static BackActionInterceptor &instance();

    // Stores `callback` under `priority` (+infinity when none is given), after the callbacks
    // already stored there. `owner` identifies the callback for remove(): the same handler of
    // the same owner.
    static void add(const void *owner, Callback callback, std::optional<double> priority = {});

    // Removes the first callback of `owner`, in ascending priority; drops emptied priorities
    // and stops watching input when nothing is left.
    static void remove(const void *owner);

    // Asks the callbacks in order until one handles the action; returns whether one did.
    // Callbacks after that one are not asked.
    static bool didPopRoute();

    // Whether the interceptor watches the application's input.
    static bool isMounted();

    // The owners of all stored callbacks, ascending priority first, within one priority in the
    // order added.
    static std::vector<const void *> callbacks();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    BackActionInterceptor() = default;

    void mount();
    void unMount();

    std::map<double, std::vector<std::pair<const void *, Callback>>> m_prioritizedCallbacks;
    bool m_mounted = false;
};

} // namespace qv
