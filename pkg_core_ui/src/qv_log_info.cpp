#include <pkg_core/qv_uuid_factory.h>
#include <pkg_core_ui/qv_log_info.h>

#include <QDateTime>

namespace qv {

QVLogInfo::QVLogInfo(const QString &message, ErrorSeverity severity, bool bold)
{
    auto data = std::make_shared<Data>();
    data->message = message;
    data->severity = severity;
    data->bold = bold;
    data->id = QVUuidFactory::instance().v4();
    // Whole milliseconds since the epoch, which is the wall-clock time floored to milliseconds.
    data->time = formatTimestamp(QDateTime::currentMSecsSinceEpoch());
    m_data = std::move(data);
}

QString QVLogInfo::toString() const
{
    return m_data->time + QStringLiteral("  ") + m_data->message;
}

} // namespace qv
