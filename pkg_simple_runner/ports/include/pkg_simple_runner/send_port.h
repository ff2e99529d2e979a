#pragma once

#include <memory>

namespace qv {

class PortChannel;
struct PortMessage;

// The send end of a message port: a copyable value that may travel to the background worker
// (inside WorkerParameters, or inside a RegisterEvent) and be used from any thread.
// Messages arrive at the receive end as copies, in the order in which they were sent.
class SendPort
{
public:
    // A port that delivers nowhere; sending on it drops the message.
    SendPort() = default;

    // Sends a copy of the message. Never blocks and never throws for a closed port: a message
    // sent after its receive end closed is lost. Thread-safe.
    void send(const PortMessage &message) const;

    // Whether the port was taken from a ReceivePort.
    bool isValid() const { return m_channel != nullptr; }

    // Two send ends are equal when they deliver to the same receive end.
    bool operator==(const SendPort &other) const { return m_channel == other.m_channel; }

private:
    friend class ReceivePort;

    explicit SendPort(std::shared_ptr<PortChannel> channel)
        : m_channel(std::move(channel))
    { }

    std::shared_ptr<PortChannel> m_channel;
};

} // namespace qv
