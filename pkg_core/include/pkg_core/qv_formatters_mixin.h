#pragma once

#include <QString>

namespace qv {

// Shared formatting of values for display and for log files.
class QVFormattersMixin
{
public:
    // "--" below 1 (zero or negative); otherwise the local date and time of that many
    // milliseconds since the epoch as "yyyy-MM-dd HH:mm:ss.zzz" (24-hour clock, no zone):
    // 2026-09-29 04:21:08.123.
    static QString formatTimestamp(qint64 millisecondsSinceEpoch);

protected:
    ~QVFormattersMixin() = default;
};

} // namespace qv
