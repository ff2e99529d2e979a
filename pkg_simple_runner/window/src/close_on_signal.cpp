#include "close_on_signal_p.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qv::detail {

namespace {

// The two ends of the pair that carries a signal from its handler into the event loop. Made once
// for the process; neither end is passed on to the programs the application starts.
int g_signalFds[2] = { -1, -1 };

// A signal handler may do next to nothing: it writes one byte, which the window thread's event
// loop reads. The write end never blocks; a full buffer already holds a byte that will be read.
void onClosingSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_signalFds[1], &byte, 1);
    errno = saved;
}

// Reads the bytes in the event loop and closes the window named last.
class SignalCloser : public QObject
{
public:
    explicit SignalCloser(QObject *parent)
        : QObject(parent)
        , m_notifier(g_signalFds[0], QSocketNotifier::Read, this)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, &SignalCloser::onSignal);
    }

    QPointer<QWidget> window;

private:
    void onSignal()
    {
        char bytes[64];
        while (::read(g_signalFds[0], bytes, sizeof bytes) > 0) { }
        if (window) {
            window->close();
        } else {
            QCoreApplication::quit();
        }
    }

    QSocketNotifier m_notifier;
};

QPointer<SignalCloser> &closer()
{
    static QPointer<SignalCloser> instance;
    return instance;
}

bool makeSignalPair()
{
    if (g_signalFds[0] >= 0) {
        return true;
    }
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0) {
        return false;
    }
    g_signalFds[0] = fds[0];
    g_signalFds[1] = fds[1];
    return true;
}

} // namespace

void closeOnSignal(QWidget *window)
{
    if (!closer()) {
        if (!QCoreApplication::instance() || !makeSignalPair()) {
            return;
        }
        // Goes with the application object, which its notifier must not outlive.
        closer() = new SignalCloser(QCoreApplication::instance());
        struct sigaction action = {};
        action.sa_handler = &onClosingSignal;
        sigemptyset(&action.sa_mask);
        // Calls that the signal interrupts on other threads (the worker waiting for the office
        // suite) go on as if nothing happened.
        action.sa_flags = SA_RESTART;
        for (const int number : { SIGTERM, SIGINT, SIGHUP }) {
            ::sigaction(number, &action, nullptr);
        }
    }
    closer()->window = window;
}

} // namespace qv::detail
