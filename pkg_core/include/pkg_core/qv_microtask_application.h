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
