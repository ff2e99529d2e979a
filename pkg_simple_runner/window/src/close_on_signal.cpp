#include "close_on_signal_p.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace qv::detail {

namespace {

// The two ends of the pair that carries a signal from its handler into the event loop. Made once
// for the process; neither end is passed on to the programs the application starts.
int g_signalFds[2] = { -1, -1 };

// A signal handler may do next to nothing: it writes the signal's number as one byte, which the
// window thread's event loop reads. The write end never blocks; a full buffer already holds a
// byte that will be read.
void onClosingSignal(int number)
{
    const int saved = errno;
    const auto byte = static_cast<char>(number);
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
        int number = 0;
        for (qsizetype count = 0; (count = ::read(g_signalFds[0], bytes, sizeof bytes)) > 0;) {
            number = bytes[count - 1];
        }
        if (window) {
            window->close();
        } else if (QThread::currentThread()->loopLevel() > 0) {
            QCoreApplication::quit();
        } else if (number > 0) {
            // No event loop runs that could end (a test that drives the loop itself): the
            // signal ends the process as it would without this handler.
            ::signal(number, SIG_DFL);
            ::raise(number);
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
