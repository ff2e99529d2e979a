#include <pkg_core/qv_exceptions.h>
#include <pkg_core_ui/qv_flux_store_trigger_extension.h>
#include <pkg_core_ui/qv_log_viewer_store.h>
#include <pkg_rate_limit/qv_store_rate_limit.h>

#include <QCoreApplication>
#include <QFile>
#include <QObject>
#include <QThread>
#include <QThreadPool>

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

namespace {

void writeEntries(const QString &path, const QList<QVLogInfo> &entries)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw FileSystemException(QStringLiteral("Cannot open file"), path, file.errorString());
    }
    QByteArray bytes;
    for (const auto &entry : entries) {
        bytes += entry.toString().toUtf8();
        bytes += '\n';
    }
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        throw FileSystemException(QStringLiteral("Cannot write to file"), path, file.errorString());
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        throw FileSystemException(QStringLiteral("Cannot close file"), path, file.errorString());
    }
}

// Writes log files one after another on a thread of its own: the log of a long run takes a
// tenth of a second to write, which the window thread must not wait for. Each completion is
// reached back on the window thread. At exit the pool finishes what was asked before the
// context goes (members go in reverse order).
struct LogFileWriter
{
    QObject context; // lives on the window thread
    QThreadPool pool;

    LogFileWriter() { pool.setMaxThreadCount(1); }

    static LogFileWriter &instance()
    {
        static LogFileWriter writer;
        return writer;
    }
};

} // namespace

QVCompletion QVLogViewerStore::writeToFile(const QString &path) const
{
    const auto *app = QCoreApplication::instance();
    if (!app || app->thread() != QThread::currentThread()) {
        try {
            writeEntries(path, m_items);
        } catch (...) {
            return QVCompletion::failed(std::current_exception());
        }
        return QVCompletion::done();
    }
    // The entries as they stand now, shared with the store until it changes.
    QVCompleter done;
    auto &writer = LogFileWriter::instance();
    writer.pool.start([path, entries = m_items, done, context = &writer.context]() mutable {
        std::exception_ptr error;
        try {
            writeEntries(path, entries);
        } catch (...) {
            error = std::current_exception();
        }
        // The completer goes back whole: its state is the window thread's alone.
        QMetaObject::invokeMethod(
            context,
            [done = std::move(done), error]() mutable {
                if (error) {
                    done.fail(error);
                } else {
                    done.complete();
                }
            },
            Qt::QueuedConnection);
    });
    return done.completion();
}

} // namespace qv
