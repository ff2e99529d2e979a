#pragma once

#include <pkg_core/qv_microtask_queue.h>

#include <QCoreApplication>
#include <QEvent>

#include <exception>
#include <functional>

namespace qv {

// The hook that receives an exception that escaped an event handler or a microtask on the
// window thread. Without a hook the exception is written to standard error and dropped.
using UncaughtExceptionHook = std::function<void(std::exception_ptr)>;
void setUncaughtExceptionHook(UncaughtExceptionHook hook);
void reportUncaughtException(std::exception_ptr error);

// An application object (QCoreApplication, QGuiApplication or QApplication) that drains the
// window thread's microtask queue after each event delivered at nesting depth 0, and hands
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
        bool handled = false;
        ++s_depth;
        try {
            handled = Base::notify(receiver, event);
        } catch (...) {
            reportUncaughtException(std::current_exception());
        }
        --s_depth;
        if (s_depth == 0) {
            drainMicrotasks();
        }
        return handled;
    }

private:
    static void drainMicrotasks()
    {
        auto &queue = MicrotaskQueue::current();
        while (!queue.isEmpty()) {
            try {
                queue.drain();
            } catch (...) {
                reportUncaughtException(std::current_exception());
            }
        }
    }

    // notify() runs on every thread that delivers events; each thread drains its own queue.
    static inline thread_local int s_depth = 0;
};

} // namespace qv
