#include <pkg_core/qv_exceptions.h>
#include <pkg_core_ui/qv_flux_store_trigger_extension.h>
#include <pkg_core_ui/qv_log_viewer_store.h>
#include <pkg_rate_limit/qv_store_rate_limit.h>

#include <QFile>

#include <cmath>

namespace qv {

// Changes are announced through a throttler over a debouncer (100 ms, leading and trailing).
// Views follow the actions themselves, so the change stream has no subscriber in the system.
QVLogViewerStore::QVLogViewerStore()
    : QVStore(logStoreRateLimit())
{
    triggerOnActionV2(*this, m_actions.add, [this](const QVLogInfo &entry) { doAdd(entry); });
    triggerOnActionV2(*this, m_actions.clear, [this] { doClear(); });
}

QVLogViewerStore &QVLogViewerStore::instance()
{
    // Never destroyed: late microtasks at exit may still reach it.
    static auto *s_instance = new QVLogViewerStore();
    return *s_instance;
}

void QVLogViewerStore::doAdd(const QVLogInfo &entry)
{
    m_items.append(entry);
}

void QVLogViewerStore::doClear()
{
    m_items.clear();
}

bool QVLogViewerStore::hasWarnings() const
{
    for (const auto &entry : m_items) {
        if (entry.severity() == ErrorSeverity::warning) {
            return true;
        }
    }
    return false;
}

bool QVLogViewerStore::hasErrors() const
{
    for (const auto &entry : m_items) {
        if (entry.severity() == ErrorSeverity::error) {
            return true;
        }
    }
    return false;
}

QList<QVLogInfo> QVLogViewerStore::warnings() const
{
    QList<QVLogInfo> result;
    for (const auto &entry : m_items) {
        if (entry.severity() == ErrorSeverity::warning) {
            result.append(entry);
        }
    }
    return result;
}

QList<QVLogInfo> QVLogViewerStore::errors() const
{
    QList<QVLogInfo> result;
    for (const auto &entry : m_items) {
        if (entry.severity() == ErrorSeverity::error) {
            result.append(entry);
        }
    }
    return result;
}

QList<QVLogInfo> QVLogViewerStore::fetchAll(double limit) const
{
    if (std::isnan(limit) || limit == std::numeric_limits<double>::infinity()) {
        return m_items;
    }
    if (limit < 0) {
        throw RangeError(
            QStringLiteral("Invalid value: Not greater than or equal to 0: %1").arg(limit));
    }
    const double whole = std::trunc(limit);
    const qsizetype size = m_items.size();
    const qsizetype n = whole >= double(size) ? size : qsizetype(whole);
    return m_items.mid(size - n);
}

QVCompletion QVLogViewerStore::writeToFile(const QString &path) const
{
    try {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            throw FileSystemException(QStringLiteral("Cannot open file"), path, file.errorString());
        }
        QByteArray bytes;
        for (const auto &entry : fetchAll()) {
            bytes += entry.toString().toUtf8();
            bytes += '\n';
        }
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            throw FileSystemException(
                QStringLiteral("Cannot write to file"), path, file.errorString());
        }
        file.close();
        if (file.error() != QFileDevice::NoError) {
            throw FileSystemException(
                QStringLiteral("Cannot close file"), path, file.errorString());
        }
    } catch (...) {
        return QVCompletion::failed(std::current_exception());
    }
    return QVCompletion::done();
}

} // namespace qv
