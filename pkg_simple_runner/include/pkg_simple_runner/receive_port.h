#pragma once

#include <pkg_simple_runner/port_message.h>
#include <pkg_simple_runner/send_port.h>

#include <functional>
#include <memory>
#include <optional>

namespace qv {

// The receive end of a message port. Its send ends (sendPort()) may be used from any thread.
//
// Two ways to receive, not to be mixed on one port:
//  - listen(): every message is delivered to the handler as its own task (a posted event) on
//    the event loop of the thread that called listen(), in the order sent. Since a task is
//    taken only after all microtasks have run, everything a message's handling started has
//    finished before the next message is handled.
//  - receive()/tryReceive(): for a job on the background worker that polls its abort port.
//
// close() (or the destructor) must run on the thread that listens. Messages still waiting and
// messages sent later are dropped.
class ReceivePort
{
public:
    using Handler = std::function<void(const PortMessage &)>;

    ReceivePort();
    ~ReceivePort();

    ReceivePort(const ReceivePort &) = delete;
    ReceivePort &operator=(const ReceivePort &) = delete;

    // A send end of this port.
    SendPort sendPort() const;

    // Starts delivering, on the calling thread's event loop, every message already waiting and
    // every later one. Call once.
    void listen(Handler handler);

    // Blocks until a message arrives (it is taken), the port is closed, or timeoutMs passes
    // (a negative timeout waits without limit); gives no value in the last two cases.
    std::optional<PortMessage> receive(int timeoutMs = -1);

    // The next waiting message, taken, or no value.
    std::optional<PortMessage> tryReceive();

    void close();

    bool isClosed() const;

private:
    std::shared_ptr<PortChannel> m_channel;
};

} // namespace qv
