#pragma once

#include <QString>

#include <exception>
#include <optional>

namespace qv {

// Base of the exceptions of this system: a message text and a text form that names the kind.
// `toString()` is what logs, notices and standard error show; `what()` is its UTF-8 form.
// An *error* (isError()) is a programming fault such as a range error; everything else is an
// exception that reports a failing outside condition. Callers that report failures (the run of
// a job) treat the two differently.
class QVException : public std::exception
{
public:
    explicit QVException(QString message = {});

    const QString &message() const { return m_message; }

    // The text form, for example "Exception: " followed by the message.
    virtual QString toString() const = 0;

    // True for faults of the program (range errors), false for failing conditions.
    virtual bool isError() const { return false; }

    // The call stack at the throw site as text, one frame a line; empty when none was taken.
    const QString &stackTrace() const { return m_stackTrace; }

    void setStackTrace(const QString &stackTrace) { m_stackTrace = stackTrace; }

    const char *what() const noexcept override;

private:
    QString m_message;
    QString m_stackTrace;
    mutable QByteArray m_what;
};

// A plain exception with a message; text form "Exception: " followed by the message.
class Exception : public QVException
{
public:
    explicit Exception(QString message)
        : QVException(std::move(message))
    { }

    QString toString() const override;
};

// A case that a component does not handle. The message is optional; the text form is
// "NotImplementedException: message=" followed by the message, or by "null" when there is none.
class NotImplementedException : public QVException
{
public:
    NotImplementedException() = default;

    explicit NotImplementedException(QString message)
        : QVException(std::move(message))
        , m_hasMessage(true)
    { }

    bool hasMessage() const { return m_hasMessage; }

    QString toString() const override;

private:
    bool m_hasMessage = false;
};

// Text that does not have the expected format (a version, a JSON document); text form
// "FormatException: " followed by the message.
class FormatException : public QVException
{
public:
    explicit FormatException(QString message)
        : QVException(std::move(message))
    { }

    QString toString() const override;
};

// An index or count outside its allowed range; a fault of the caller, so it carries the call
// stack of the throw site. Text form "RangeError: " followed by the message.
class RangeError : public QVException
{
public:
    explicit RangeError(QString message);

    bool isError() const override { return true; }

    QString toString() const override;
};

// A failing file-system operation. Text form "FileSystemException: " and the message, then
// ", path = '" and the path and "'" when a path is known, then " (OS Error: " and the
// platform's reason and ")" when one is known.
class FileSystemException : public QVException
{
public:
    FileSystemException(QString message, QString path, QString osError = {});

    const QString &path() const { return m_path; }

    const QString &osError() const { return m_osError; }

    QString toString() const override;

private:
    QString m_path;
    QString m_osError;
};

// The text form of any exception: toString() for ours, what() for other standard exceptions,
// "Unknown exception" otherwise. Never throws.
QString exceptionText(std::exception_ptr error);

// The call stack an exception recorded (QVException::stackTrace()); empty for any other.
QString exceptionStackTrace(std::exception_ptr error);

} // namespace qv
