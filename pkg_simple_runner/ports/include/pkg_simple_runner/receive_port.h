#pragma once

#include <pkg_simple_runner/port_message.h>
#include <pkg_simple_runner/send_port.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace qv {

// The receive end of a message port. Its send ends (sendPort()) may be used from any thread.
//
// Two ways to receive, not to be mixed on one port:
//  - listen(): every message is delivered to the handler on the event loop of the thread that
//    called listen(), in the order sent, also across the ports listened to on that thread.
//    After each message the thread's microtasks run, so everything a message's handling
//    started has finished before the next message is handled. A backlog is handed over in
//    slices of at most kSliceBudget per turn of the event loop, so that painting, input and
//    timers get their turn between slices; a task posted to the thread by other means may
//    therefore run before messages sent earlier. A task that must not is sent on a port.
//  - receive()/tryReceive(): for a job on the background worker that polls its abort port.
//
// close() (or the destructor) must run on the thread that listens. Messages still waiting and
// messages sent later are dropped.
class ReceivePort
{
public:
    using Handler = std::function<void(const PortMessage &)>;

    // How long one turn of a listening thread's event loop spends on waiting messages at most
    // (the message under way is finished). A turn of the window's loop may take two slices
    // besides its painting, and all of it must stay within a frame (16 ms); measured with the
    // window benchmark, where 4 ms gave turns of 16 to 18 ms, 2 ms stayed under 16 but for the
    // turns right after the Start click, and 1 ms stayed under 16 throughout.
    static constexpr std::chrono::microseconds kSliceBudget { 1000 };

    // Changes that budget for every thread; zero hands over one message per turn (for tests
    // that need the most interleaving).
    static void setSliceBudget(std::chrono::microseconds budget);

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
