#pragma once

#include <pkg_core/qv_logger.h>

#include <QString>

#include <source_location>

namespace qv {

// Trace and error lines that name the calling class and method: "QVLabel.build(message)".
// Mix it into a class (or call the static functions directly); the caller is taken from the
// call site through std::source_location, so the default argument must be left alone.
class QVTracerMixin
{
public:
    // Logs the caller's name at INFO when the logger is loggable at INFO; otherwise does nothing.
    static void trace(
        const QVLogger &logger, std::source_location where = std::source_location::current());

    // Logs the caller's name, "(", the message and ")" at INFO when the logger is loggable at INFO.
    static void trace(const QVLogger &logger, const QString &message,
        std::source_location where = std::source_location::current());

    // Logs the caller's name, "(", the message and ")" at SEVERE when the logger is loggable at
    // SEVERE.
    static void error(const QVLogger &logger, const QString &message,
        std::source_location where = std::source_location::current());

    // The class and method of a compiler function signature joined by a point:
    // "void qv::QVLabel::build(int) const" gives "QVLabel.build". A free function gives its
    // namespace and name ("qv.helper"); a signature without a name gives "<unknown>".
    static QString contextOfApp(const char *functionSignature);

protected:
    ~QVTracerMixin() = default;
};

} // namespace qv
