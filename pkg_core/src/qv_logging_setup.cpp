#include <pkg_core/qv_logging_setup.h>

#include <QMutex>
#include <QMutexLocker>

#include <cstdlib>

namespace qv {

namespace {

// Qt's own messages (the platform plugin's warnings, a failed connection's), as records of the
// logger named after the message's category. Any thread may call it.
void routeQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // A listener that makes Qt speak again would come back here: that message is dropped.
    thread_local bool routing = false;
    if (!routing) {
        routing = true;
        const QVLevel level = qtMessageLevel(type);
        if (level != QVLevel::Off && level >= QVLogging::rootLevel()) {
            const char *category = context.category ? context.category : "default";
            QVLogger::get(QString::fromUtf8(category)).log(level, message);
        }
        routing = false;
    }
    if (type == QtFatalMsg) {
        std::abort();
    }
}

} // namespace

QVLevel qtMessageLevel(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return QVLevel::Fine;
    case QtInfoMsg:
        return QVLevel::Info;
    case QtWarningMsg:
        return QVLevel::Warning;
    case QtCriticalMsg:
    case QtFatalMsg:
        return QVLevel::Severe;
    }
    return QVLevel::Severe;
}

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
    qInstallMessageHandler(routeQtMessage);
    // Messages of the process's last moments, after the loggers have gone, take Qt's own way.
    std::atexit([] { qInstallMessageHandler(nullptr); });
}

} // namespace qv
