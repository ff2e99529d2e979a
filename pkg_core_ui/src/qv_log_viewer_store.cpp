#include <pkg_core/qv_background_thread.h>
#include <pkg_core/qv_exceptions.h>
#include <pkg_core_ui/qv_flux_store_trigger_extension.h>
#include <pkg_core_ui/qv_log_viewer_store.h>
#include <pkg_core_ui/qv_store_rate_limit.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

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
    // Kept as they come, so that asking for them after a long run costs nothing per entry.
    if (entry.severity() == ErrorSeverity::error) {
        m_errors.append(entry);
    } else if (entry.severity() == ErrorSeverity::warning) {
        m_warnings.append(entry);
    }
}

namespace {

// Long lists of entries that the store has let go of, freed a slice per turn of the window
// thread's event loop: freeing half a million entries at once, each a block of its own wherever
// it lies in memory, holds the window up for tens of milliseconds. A list someone else holds as
// well (a log file being written) is waited for until it is ours alone: its last holder would
// free it all at once, and when that is another thread, the window thread's next large
// allocation sorts the allocator's bins full of its blocks in one go (tens of milliseconds for
// half a million entries).
class SlicedRelease
{
public:
    static constexpr qsizetype kSlice = QVLogViewerStore::kReleaseSlice;
    // How often a list held elsewhere is looked at again, and for how long at most before it is
    // left to its other holder.
    static constexpr int kHeldRetryMs = 50;
    static constexpr int kHeldRetries = 600;

    static SlicedRelease &instance()
    {
        // Never destroyed: a turn may still be due when the process ends.
        static auto *s_instance = new SlicedRelease();
        return *s_instance;
    }

    qsizetype waiting() const
    {
        qsizetype n = 0;
        for (const auto &list : m_lists) {
            n += list.size();
        }
        return n;
    }

    void take(QList<QVLogInfo> entries)
    {
        m_lists.push_back(std::move(entries));
        schedule();
    }

private:
    void schedule(int delayMs = 0)
    {
        if (m_scheduled) {
            return;
        }
        m_scheduled = true;
        QTimer::singleShot(delayMs, QCoreApplication::instance(), [this] {
            m_scheduled = false;
            releaseSlice();
        });
    }

    void releaseSlice()
    {
        while (!m_lists.empty() && m_lists.front().isEmpty()) {
            m_lists.pop_front();
        }
        if (m_lists.empty()) {
            return;
        }
        QList<QVLogInfo> &list = m_lists.front();
        if (list.isDetached()) {
            m_heldRetries = 0;
            const qsizetype n = std::min(list.size(), kSlice);
            list.remove(list.size() - n, n);
        } else if (++m_heldRetries <= kHeldRetries) {
            // Someone else holds the list as well: removing from it would copy it.
            schedule(kHeldRetryMs);
            return;
        } else {
            m_heldRetries = 0;
            list = {};
        }
        schedule();
    }

    std::deque<QList<QVLogInfo>> m_lists;
    bool m_scheduled = false;
    int m_heldRetries = 0;
};

} // namespace

qsizetype QVLogViewerStore::entriesAwaitingRelease()
{
    return SlicedRelease::instance().waiting();
}

void QVLogViewerStore::doClear()
{
    const auto *app = QCoreApplication::instance();
    if (m_items.size() > kReleaseSlice && app && app->thread() == QThread::currentThread()) {
        SlicedRelease::instance().take(std::exchange(m_items, {}));
    } else {
        m_items.clear();
    }
    m_errors.clear();
    m_warnings.clear();
}

bool QVLogViewerStore::hasWarnings() const
{
    return !m_warnings.isEmpty();
}

bool QVLogViewerStore::hasErrors() const
{
    return !m_errors.isEmpty();
}

QList<QVLogInfo> QVLogViewerStore::warnings() const
{
    return m_warnings;
}

QList<QVLogInfo> QVLogViewerStore::errors() const
{
    return m_errors;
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
// reached back on the window thread. Everything crosses through the writer's own mutex; the
// event that asks the window thread to take what has finished carries no data (Qt's event queue
// locks in a way the thread sanitizer cannot see). At exit the writer finishes what was asked.
class LogFileWriter
{
public:
    struct Job
    {
        QString path;
        QList<QVLogInfo> entries;
        QVCompleter done;
    };

    static LogFileWriter &instance()
    {
        static LogFileWriter writer;
        return writer;
    }

    LogFileWriter()
        : m_thread([this] { run(); })
    { }

    ~LogFileWriter()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    // On the window thread.
    void ask(Job job)
    {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_one();
    }

private:
    struct Finished
    {
        QVCompleter done;
        std::exception_ptr error;
    };

    // Lives on the window thread; an event it receives completes what has finished.
    class Context : public QObject
    {
    public:
        explicit Context(LogFileWriter &writer)
            : m_writer(writer)
        { }

    protected:
        void customEvent(QEvent *) override { m_writer.completeFinished(); }

    private:
        LogFileWriter &m_writer;
    };

    void run()
    {
        markBackgroundThread();
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        while (true) {
            Job job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
                if (m_jobs.empty()) {
                    return;
                }
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            std::exception_ptr error;
            try {
                writeEntries(job.path, job.entries);
            } catch (...) {
                error = std::current_exception();
            }
            {
                // The completer goes back whole: its state is the window thread's alone.
                std::lock_guard lock(m_mutex);
                m_finished.push_back({ std::move(job.done), std::move(error) });
            }
            QCoreApplication::postEvent(&m_context, new QEvent(type));
        }
    }

    // On the window thread.
    void completeFinished()
    {
        std::deque<Finished> batch;
        {
            std::lock_guard lock(m_mutex);
            batch.swap(m_finished);
        }
        for (auto &item : batch) {
            if (item.error) {
                item.done.fail(item.error);
            } else {
                item.done.complete();
            }
        }
    }

    Context m_context { *this }; // made on the window thread, with the writer
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    std::deque<Finished> m_finished;
    bool m_stopping = false;
    std::thread m_thread; // last: it starts once the rest is in place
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
    QVCompletion completion = done.completion();
    LogFileWriter::instance().ask({ path, m_items, std::move(done) });
    return completion;
}

} // namespace qv
