/*
 * Bundles what a worker callback is given: a port to send on and the texts to use. Copies,
 * including those from clone(), get their own text object, so that two threads need not share one,
 * while the copied port still sends to the same receiver.
 */
#include <pkg_simple_runner/worker_parameters.h>

#include <stdexcept>

namespace qv {

namespace {

std::shared_ptr<const SimpleRunnerText> copyOf(const std::shared_ptr<const SimpleRunnerText> &text)
{
    if (!text) {
        return nullptr;
    }
    return std::shared_ptr<const SimpleRunnerText>(text->clone());
}

} // namespace

WorkerParameters::WorkerParameters(SendPort sendPort, std::shared_ptr<const SimpleRunnerText> text)
    : m_sendPort(std::move(sendPort))
    , m_text(std::move(text))
{
    // Tests the member, because the parameter has been moved from by now.
    if (!m_text) {
        throw std::invalid_argument("WorkerParameters need the shell's texts");
    }
}

WorkerParameters::WorkerParameters(const WorkerParameters &other)
    : m_sendPort(other.m_sendPort)
    , m_text(copyOf(other.m_text))
{ }

WorkerParameters &WorkerParameters::operator=(const WorkerParameters &other)
{
    // Self-assignment would only clone the texts needlessly.
    if (this != &other) {
        m_sendPort = other.m_sendPort;
        m_text = copyOf(other.m_text);
    }
    return *this;
}

std::unique_ptr<WorkerParameters> WorkerParameters::clone() const
{
    return std::make_unique<WorkerParameters>(*this);
}

} // namespace qv
