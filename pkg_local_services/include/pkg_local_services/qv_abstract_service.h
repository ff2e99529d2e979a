#pragma once

#include <pkg_core/qv_tracer_mixin.h>

#include <QString>

#include <functional>

namespace qv {

// The cached answer of a presence check.
enum class QVPresence { unchecked, present, absent };

// The common base of the local tool services: the cached presence, the executable path, the
// logger named like the class, the readiness test of every operation and the traces. Each
// concrete service has one instance per thread (the window and the background worker each have
// their own, with their own cached presence), reached through its static instance().
class AbstractService : public QVTracerMixin
{
public:
    virtual ~AbstractService() = default;
    AbstractService(const AbstractService &) = delete;
    AbstractService &operator=(const AbstractService &) = delete;

    // Whether the tool is present. Throws LocalServiceNotPresentException with the install hint
    // when the check finds the tool missing (each service says when).
    virtual bool isPresent() = 0;

    // The class name, which is also the logger's name, for example "SpreadsheetService".
    const QString &className() const { return m_className; }

    QVPresence presence() const { return m_presence; }

    // The full path of the executable found, "" until the look-up has run or when none.
    const QString &executablePath() const { return m_executablePath; }

protected:
    explicit AbstractService(QString className);

    const QVLogger &logger() const;

    // The standard presence check: a cached answer at once; else absent, look the executable up
    // with `lookup`, throw the hint when nothing is found (the cache stays absent), otherwise
    // present when a file exists at the path found.
    bool standardPresenceCheck(const QString &executable, const QString &installHint,
        const std::function<QString(const QString &)> &lookup);

    // Throws LocalServiceNotPresentException "<class> is not initialized." before any presence
    // check and "<class> is not available." after a check that found the tool absent.
    void ensureReady() const;

    // The error line "<class>.<method>(<message>)" for code shared by several services, where
    // the tracer would name the shared class instead of the service.
    void errorAs(const char *method, const QString &message) const;

    QVPresence m_presence = QVPresence::unchecked;
    QString m_executablePath;

private:
    QString m_className;
};

} // namespace qv
