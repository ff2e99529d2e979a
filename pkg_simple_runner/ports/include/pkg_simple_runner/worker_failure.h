#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <stdexcept>

namespace qv {

// A failure of a job as a value, so that it can cross from the background worker to the window.
// Built by the catch clauses at the boundary; the thrown object itself never crosses.
//
// Two families are told apart, as in the shell's reports:
//  - Error: a fault of the program (a QVException whose isError() holds, std::logic_error and
//    its kind, the std::bad_* family); it can always be asked for a stack trace (empty when
//    none was recorded);
//  - Exception: any other std::exception, a failure the program expects; it counts as carrying
//    a stack trace only when it is a QVException that recorded one;
//  - Other: anything else that was thrown (a text, a number); only its text form counts.
struct WorkerFailure
{
    enum class Kind { Error, Exception, Other };

    Kind kind = Kind::Other;
    // The failure's class as far as it is known ("std::runtime_error"); empty for Other.
    QString typeName;
    // The message; absent when the failure has none (or it cannot be read).
    std::optional<QString> message;
    // Whether the failure can be asked for a stack trace: always for errors.
    bool hasStackTrace = false;
    // The recorded stack text; empty when none was recorded.
    QString stackTrace;
    // The text form: the message for std::exception objects, the text of other objects.
    QString text;

    bool isErrorOrException() const { return kind != Kind::Other; }

    // The failure in flight; call only inside a catch clause. Never throws.
    static WorkerFailure fromCurrentException();

    // The failure of an exception object. Never throws.
    static WorkerFailure fromException(std::exception_ptr error);

    // A failure of neither family with the given text form (a thrown text, for instance).
    static WorkerFailure fromText(const QString &text);

    bool operator==(const WorkerFailure &) const = default;
};

// Thrown on the window side for a failed run; carries the failure that crossed back.
class WorkerFailureException : public std::runtime_error
{
public:
    explicit WorkerFailureException(WorkerFailure failure);

    const WorkerFailure &failure() const { return m_failure; }

private:
    WorkerFailure m_failure;
};

} // namespace qv
