#pragma once

#include <pkg_core_ui/qv_log_info.h>
#include <pkg_simple_runner/bread_crumb_item.h>
#include <pkg_simple_runner/runner_events.h>
#include <pkg_simple_runner/send_port.h>

#include <QString>

#include <any>
#include <type_traits>
#include <variant>

namespace qv {

// One message on a port: a value of one of the kinds the run's port knows, or any other
// copyable value (type-erased), which the window side fires on the event bus.
// Nothing that points to state of the sending side may be put in a message.
struct PortMessage
{
    using Value = std::variant<QString, ClearEvent, QVLogInfo, BreadCrumbItem, AbortEvent,
        RegisterEvent, ExceptionEvent, std::any>;

    Value value;

    PortMessage(const char *text)
        : value(QString::fromUtf8(text))
    { }

    // A value of one of the known kinds is held as that kind; anything else as std::any.
    template <class T> PortMessage(T message)
    {
        using U = std::decay_t<T>;
        if constexpr (std::
                          is_same_v<
                              U, QString> || std::is_same_v<U, ClearEvent> || std::is_same_v<U, QVLogInfo> || std::is_same_v<U, BreadCrumbItem> || std::is_same_v<U, AbortEvent> || std::is_same_v<U, RegisterEvent> || std::is_same_v<U, ExceptionEvent> || std::is_same_v<U, std::any>) {
            value = std::move(message);
        } else {
            value = std::any(std::move(message));
        }
    }

    // The message as kind T, or nullptr when it is of another kind.
    template <class T> const T *get() const { return std::get_if<T>(&value); }

    // The type-erased value of a message of no known kind, or nullptr.
    const std::any *other() const { return std::get_if<std::any>(&value); }
};

} // namespace qv
