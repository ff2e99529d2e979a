/*
 * Formats epoch milliseconds as local time down to the millisecond; zero and negative values give
 * "--".
 */
#include <pkg_core/qv_formatters_mixin.h>

#include <QDateTime>

namespace qv {

QString QVFormattersMixin::formatTimestamp(qint64 millisecondsSinceEpoch)
{
    if (millisecondsSinceEpoch < 1) {
        return QStringLiteral("--");
    }
    return QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch, Qt::LocalTime)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

} // namespace qv
