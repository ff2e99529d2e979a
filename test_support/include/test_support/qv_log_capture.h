#pragma once

#include <pkg_core/qv_logger.h>

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace qv::test {

// Collects the records of the named loggers while it lives. Given a level, it sets the root
// level to it for that time; either way it puts back the root level it found. Records may come
// from any thread (a background worker logs too); a record logged while the capture goes away
// is dropped, never written into freed memory. Header-only, so that tests with GoogleTest's own
// main can use it too (they link qv::core).
class LogCapture
{
public:
    explicit LogCapture(std::optional<QVLevel> rootLevel = std::nullopt)
        : m_shared(std::make_shared<Shared>())
        , m_previousLevel(QVLogging::rootLevel())
    {
        if (rootLevel) {
            QVLogging::setRootLevel(*rootLevel);
        }
        // The listener holds the records too, so that a record still on its way from another
        // thread when the capture is destroyed has somewhere to go.
        m_handle = QVLogging::addListener([shared = m_shared](const QVLogRecord &record) {
            QMutexLocker lock(&shared->mutex);
            shared->records.push_back(record);
        });
    }

    ~LogCapture()
    {
        QVLogging::removeListener(m_handle);
        QVLogging::setRootLevel(m_previousLevel);
    }

    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    // Every record so far, in the order logged.
    QList<QVLogRecord> records() const
    {
        QMutexLocker lock(&m_shared->mutex);
        return m_shared->records;
    }

    // The records of the logger named `logger`.
    QList<QVLogRecord> of(const QString &logger) const
    {
        QList<QVLogRecord> found;
        for (const QVLogRecord &record : records()) {
            if (record.loggerName == logger) {
                found.push_back(record);
            }
        }
        return found;
    }

    // Each record as "LEVEL logger: message" ("INFO SpreadsheetService: ..."); only those of the
    // logger named `logger` when one is given.
    QStringList lines(const QString &logger = {}) const
    {
        QStringList result;
        for (const QVLogRecord &record : logger.isEmpty() ? records() : of(logger)) {
            result << levelName(record.level) + QLatin1Char(' ') + record.loggerName
                    + QStringLiteral(": ") + record.message;
        }
        return result;
    }

    // Forgets the records so far.
    void clear()
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->records.clear();
    }

private:
    struct Shared
    {
        QMutex mutex;
        QList<QVLogRecord> records;
    };

    std::shared_ptr<Shared> m_shared;
    QVLevel m_previousLevel;
    int m_handle = 0;
};

} // namespace qv::test
