#include <pkg_core/qv_logging_setup.h>

#include <QMutex>
#include <QMutexLocker>

namespace qv {

QString debugPrinterLine(const QVLogRecord &record)
{
    return levelName(record.level) + QStringLiteral(": ")
        + record.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
        + QStringLiteral(": ") + record.loggerName + QLatin1Char(':') + record.message;
}

void configureLogging()
{
    static QMutex mutex;
    static bool configured = false;
    QMutexLocker lock(&mutex);
    QVLogging::setRootLevel(QVLevel::Warning);
    if (configured) {
        return;
    }
    configured = true;
    QVLogging::addListener([](const QVLogRecord &record) {
        if (record.loggerName != QLatin1StringView(kLogViewerLoggerName)) {
            debugPrint(debugPrinterLine(record));
        }
    });
}

} // namespace qv
