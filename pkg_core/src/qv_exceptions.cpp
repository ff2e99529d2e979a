/*
 * Gives the exception types their text form and reads text and stack trace back out of a
 * std::exception_ptr. Each toString() here puts a type prefix before the message, and what()
 * returns the result of toString() as UTF-8. The two free functions rethrow the stored exception
 * to learn its type.
 */
#include <pkg_core/qv_exceptions.h>
#include <pkg_core/qv_stack_trace.h>

namespace qv {

QVException::QVException(QString message)
    : m_message(std::move(message))
{ }

const char *QVException::what() const noexcept
{
    try {
        // Kept in a member because the returned pointer must outlive this call; another what() on
        // the same object replaces the bytes and can invalidate it.
        m_what = toString().toUtf8();
        return m_what.constData();
    } catch (...) {
        // The conversion can throw, for instance when memory runs out, and an exception leaving a
        // noexcept function would end the program.
        return "QVException";
    }
}

QString Exception::toString() const
{
    return QStringLiteral("Exception: ") + message();
}

QString NotImplementedException::toString() const
{
    // An absent message prints "message=null", while an empty one prints "message=".
    return QStringLiteral("NotImplementedException: message=")
        + (m_hasMessage ? message() : QStringLiteral("null"));
}

QString FormatException::toString() const
{
    return QStringLiteral("FormatException: ") + message();
}

RangeError::RangeError(QString message)
    : QVException(std::move(message))
{
    setStackTrace(currentStackTrace(1));
}

QString RangeError::toString() const
{
    return QStringLiteral("RangeError: ") + message();
}

FileSystemException::FileSystemException(QString message, QString path, QString osError)
    : QVException(std::move(message))
    , m_path(std::move(path))
    , m_osError(std::move(osError))
{ }

QString FileSystemException::toString() const
{
    QString text = QStringLiteral("FileSystemException: ") + message();
    // Empty parts are left out: with both present the text reads "FileSystemException: Deletion
    // failed, path = '/a' (OS Error: denied)".
    if (!m_path.isEmpty()) {
        text += QStringLiteral(", path = '") + m_path + QLatin1Char('\'');
    }
    if (!m_osError.isEmpty()) {
        text += QStringLiteral(" (OS Error: ") + m_osError + QLatin1Char(')');
    }
    return text;
}

QString exceptionText(std::exception_ptr error)
{
    // Rethrowing a null pointer is undefined, so it is answered first.
    if (!error) {
        return QString();
    }
    try {
        std::rethrow_exception(error);
    } catch (const QVException &e) {
        return e.toString();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown exception");
    }
}

QString exceptionStackTrace(std::exception_ptr error)
{
    if (!error) {
        return QString();
    }
    try {
        std::rethrow_exception(error);
    } catch (const QVException &e) {
        return e.stackTrace();
    } catch (...) {
        return QString();
    }
}

} // namespace qv
