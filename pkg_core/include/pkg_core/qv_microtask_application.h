#pragma once

#include <pkg_core/qv_microtask_queue.h>

#include <QCoreApplication>
#include <QEvent>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace qv {

// One error report: the exception, and optionally a line that says what the code was trying
// to do when it failed ("Tried to find a context to ..."). A report is made from a bare
// exception where there is nothing to add, and a hook that needs only the exception may take
// the report as one.
struct QVErrorReport
{
    QVErrorReport(std::exception_ptr exception, std::optional<QString> informationLine = {})
        : error(std::move(exception))
        , information(std::move(informationLine))
    { }

    operator std::exception_ptr() const { return error; }

    std::exception_ptr error;
    std::optional<QString> information;
};

// The hook that receives an exception that escaped an event handler or a microtask on the
// window thread, and the errors that code reports on its own. Without a hook the exception is
// written to standard error and dropped.
using UncaughtExceptionHook = std::function<void(const QVErrorReport &)>;
void setUncaughtExceptionHook(UncaughtExceptionHook hook);
void reportUncaughtException(const QVErrorReport &report);

// An application object (QCoreApplication, QGuiApplication or QApplication) that drains each
// thread's microtask queue after every event delivered outside any other event (and, inside a
// microtask that opened an event loop of its own, after every event of that loop), and hands
// exceptions escaping an event handler to the uncaught-exception hook, since Qt does not let
// them pass.
template <class Base> class QVMicrotaskApplication : public Base
{
public:
    QVMicrotaskApplication(int &argc, char **argv)
        : Base(argc, argv)
    { }

    bool notify(QObject *receiver, QEvent *event) override
    {
        auto &queue = MicrotaskQueue::current();
        bool handled = false;
        queue.eventStarted();
        try {
            handled = Base::notify(receiver, event);
        } catch (...) {
            reportUncaughtException(std::current_exception());
        }
        queue.eventFinished();
        // A task that throws is reported; the rest of the queue runs after it.
        while (true) {
            try {
                queue.drainAfterEvent();
                break;
            } catch (...) {
                reportUncaughtException(std::current_exception());
            }
        }
        return handled;
    }
};

} // namespace qv
