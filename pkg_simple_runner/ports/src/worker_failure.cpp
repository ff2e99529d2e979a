/*
 * Turns whatever was thrown into a WorkerFailure value that can be sent to another thread.
 * fromException rethrows the exception to find its type and passes it to the converter for that
 * type, which fills in the type name, kind, text and stack. Code that reads a message or stack
 * from an exception is guarded, so that a second throw there does not hide the first failure.
 */
#include <pkg_core/qv_exceptions.h>
#include <pkg_simple_runner/worker_failure.h>

#include <QStringList>

#include <any>
#include <cxxabi.h>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <typeinfo>
#include <variant>

namespace qv {

namespace {

QString demangle(const char *name)
{
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void *)> demangled(
        abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    // A name that cannot be demangled is used in its raw form.
    return status == 0 && demangled ? QString::fromUtf8(demangled.get()) : QString::fromUtf8(name);
}

// Program faults of the standard library.
bool isErrorKind(const std::exception &e)
{
    // Other types count as exceptions: std::out_of_range is a logic_error and so an error, while
    // std::runtime_error and a plain std::bad_alloc are not.
    return dynamic_cast<const std::logic_error *>(&e) || dynamic_cast<const std::bad_cast *>(&e)
        || dynamic_cast<const std::bad_typeid *>(&e)
        || dynamic_cast<const std::bad_function_call *>(&e)
        || dynamic_cast<const std::bad_optional_access *>(&e)
        || dynamic_cast<const std::bad_variant_access *>(&e)
        || dynamic_cast<const std::bad_any_cast *>(&e)
        || dynamic_cast<const std::bad_array_new_length *>(&e);
}

WorkerFailure fromQVException(const QVException &e)
{
    WorkerFailure failure;
    failure.typeName = demangle(typeid(e).name());
    failure.kind = e.isError() ? WorkerFailure::Kind::Error : WorkerFailure::Kind::Exception;
    // Type name and kind are set before this block, so they survive a throw inside it. If only
    // stackTrace() throws, the text already read stays too.
    try {
        if (!e.message().isEmpty()) {
            failure.message = e.message();
        }
        failure.text = e.toString();
        failure.stackTrace = e.stackTrace();
    } catch (...) {
        // A message or stack that cannot be read counts as none.
        failure.message.reset();
        failure.stackTrace.clear();
    }
    // An error is marked as having a stack even when the stack is empty; an exception only when
    // there are lines to show.
    failure.hasStackTrace = e.isError() || !failure.stackTrace.isEmpty();
    return failure;
}

WorkerFailure fromStdException(const std::exception &e)
{
    WorkerFailure failure;
    failure.typeName = demangle(typeid(e).name());
    QString message;
    try {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        // A message that cannot be read counts as none.
    }
    if (!message.isEmpty()) {
        failure.message = message;
    }
    // Without a message the type name stands in, so the text is not left empty.
    failure.text = message.isEmpty() ? failure.typeName : message;
    failure.kind = isErrorKind(e) ? WorkerFailure::Kind::Error : WorkerFailure::Kind::Exception;
    failure.hasStackTrace = failure.kind == WorkerFailure::Kind::Error;
    return failure;
}

} // namespace

WorkerFailure WorkerFailure::fromCurrentException()
{
    // Meant to be called inside a catch block; elsewhere there is no current exception and the
    // result is the "--" text.
    return fromException(std::current_exception());
}

WorkerFailure WorkerFailure::fromException(std::exception_ptr error)
{
    if (!error) {
        return fromText(QStringLiteral("--"));
    }
    try {
        std::rethrow_exception(error);
    } catch (const WorkerFailureException &e) {
        // Must come before the std::exception handler: WorkerFailureException is a
        // std::runtime_error, and would otherwise lose its stored failure and be rebuilt from
        // what() alone.
        return e.failure();
    } catch (const QVException &e) {
        return fromQVException(e);
    } catch (const std::exception &e) {
        return fromStdException(e);
    } catch (const QString &text) {
        return fromText(text);
    } catch (const char *text) {
        return fromText(QString::fromUtf8(text));
    } catch (int number) {
        // A thrown 3 becomes the text "3".
        return fromText(QString::number(number));
    } catch (...) {
        return fromText(QStringLiteral("Unknown failure"));
    }
}

WorkerFailure WorkerFailure::fromText(const QString &text)
{
    WorkerFailure failure;
    failure.kind = Kind::Other;
    failure.text = text;
    return failure;
}

// The base class is initialised first, so the text is copied for what() before the failure is
// moved into the member.
WorkerFailureException::WorkerFailureException(WorkerFailure failure)
    : std::runtime_error(failure.text.toStdString())
    , m_failure(std::move(failure))
{ }

} // namespace qv
