#pragma once

#include <QString>

#include <stdexcept>

namespace qv {

// Raised for a local tool that is missing (its install hint, or the joined hints of
// LocalServices::require) and for an operation on a service that is not ready.
class LocalServiceNotPresentException : public std::runtime_error
{
public:
    explicit LocalServiceNotPresentException(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }

    const QString &message() const { return m_message; }

private:
    QString m_message;
};

} // namespace qv
