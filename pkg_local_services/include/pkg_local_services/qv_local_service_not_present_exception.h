#pragma once

#include <pkg_core/qv_exceptions.h>

#include <QString>

namespace qv {

// Raised for a local tool that is missing (its install hint, or the joined hints of
// LocalServices::require) and for an operation on a service that is not ready.
// Its text form is the message alone, which is what the user reads.
class LocalServiceNotPresentException : public QVException
{
public:
    explicit LocalServiceNotPresentException(QString message)
        : QVException(std::move(message))
    { }

    QString toString() const override { return message(); }
};

} // namespace qv
