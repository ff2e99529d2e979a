#include <tp_feedback/back_action_interceptor.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <limits>

namespace qv {

BackActionInterceptor &BackActionInterceptor::instance()
{
    static BackActionInterceptor interceptor;
    return interceptor;
}

void BackActionInterceptor::add(
    const void *owner, Callback callback, std::optional<double> priority)
{
    auto &self = instance();
    if (self.m_prioritizedCallbacks.empty()) {
        self.mount();
    }
    self.m_prioritizedCallbacks[priority.value_or(std::numeric_limits<double>::infinity())]
        .emplace_back(owner, std::move(callback));
}

void BackActionInterceptor::remove(const void *owner)
{
    auto &self = instance();
    auto &map = self.m_prioritizedCallbacks;
    for (auto &[priority, list] : map) {
        auto it = std::find_if(
            list.begin(), list.end(), [owner](const auto &entry) { return entry.first == owner; });
        if (it != list.end()) {
            list.erase(it);
            break;
        }
    }
    std::erase_if(map, [](const auto &entry) { return entry.second.empty(); });
    if (map.empty()) {
        self.unMount();
    }
}

bool BackActionInterceptor::didPopRoute()
{
    // A copy: a callback may add or remove callbacks while it runs.
    const auto map = instance().m_prioritizedCallbacks;
    for (const auto &[priority, list] : map) {
        for (const auto &[owner, callback] : list) {
            if (callback()) {
                return true;
            }
        }
    }
    return false;
}

bool BackActionInterceptor::isMounted()
{
    return instance().m_mounted;
}

std::vector<const void *> BackActionInterceptor::callbacks()
{
    std::vector<const void *> owners;
    for (const auto &[priority, list] : instance().m_prioritizedCallbacks) {
        for (const auto &entry : list) {
            owners.push_back(entry.first);
        }
    }
    return owners;
}

void BackActionInterceptor::mount()
{
    if (!m_mounted && qApp) {
        qApp->installEventFilter(this);
        m_mounted = true;
    }
}

void BackActionInterceptor::unMount()
{
    m_prioritizedCallbacks.clear();
    if (m_mounted && qApp) {
        qApp->removeEventFilter(this);
    }
    m_mounted = false;
}

bool BackActionInterceptor::eventFilter(QObject *watched, QEvent *event)
{
    // Only input that comes from the window system counts: the same key forwarded inside the
    // window (a graphics view hands it on to the widget it shows) is not a second back action.
    // An open dialog or pop-up keeps its Escape for itself.
    const bool key = event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape;
    const bool mouse = event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::BackButton;
    if ((!key && !mouse) || !event->spontaneous() || !watched->isWidgetType()) {
        return false;
    }
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        return false;
    }
    return didPopRoute();
}

} // namespace qv
