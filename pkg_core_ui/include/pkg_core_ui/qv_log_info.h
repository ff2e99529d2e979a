#pragma once

#include <pkg_core/qv_error_severity.h>
#include <pkg_core/qv_formatters_mixin.h>

#include <QString>

#include <memory>

namespace qv {

// One log entry: id, time, message, severity and bold flag; never changed after construction.
// A copy is the same entry (same id and time), which is how entries travel between the worker
// and the window and how the store's lists and the queue items share them. Cheap to copy;
// safe to copy across threads.
class QVLogInfo : public QVFormattersMixin
{
public:
    // Draws a new version-4 id and stamps the current local time, floored to milliseconds.
    explicit QVLogInfo(
        const QString &message, ErrorSeverity severity = ErrorSeverity::ok, bool bold = false);

    const QString &id() const { return m_data->id; }

    // The construction time as formatTimestamp gives it: "2026-09-29 04:21:08.123".
    const QString &time() const { return m_data->time; }

    const QString &message() const { return m_data->message; }

    ErrorSeverity severity() const { return m_data->severity; }

    bool bold() const { return m_data->bold; }

    // The log line: time, two blanks, message.
    QString toString() const;

private:
    struct Data
    {
        QString id;
        QString time;
        QString message;
        ErrorSeverity severity = ErrorSeverity::ok;
        bool bold = false;
    };

    std::shared_ptr<const Data> m_data;
};

} // namespace qv
