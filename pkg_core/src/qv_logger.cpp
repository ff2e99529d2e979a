/*
 * Holds the process-wide logging state and passes records to listeners. A logger fetched by name
 * tests the level against the one root level, builds a record and gives it to the listeners in the
 * order they were added. The debug printer is a separate outlet that falls back to stderr. One
 * mutex guards everything but the root level, which is atomic so that a filtered message takes no
 * lock.
 */
#include <pkg_core/qv_logger.h>

#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <cstdio>
#include <map>
#include <vector>

namespace qv {

namespace {

struct LoggingState
{
    QMutex mutex;
    // Entries are never removed, so the references handed out by get() stay valid for as long as
    // this state exists.
    std::map<QString, std::unique_ptr<QVLogger>> loggers;
    std::vector<std::pair<int, QVLogging::Listener>> listeners;
    int nextHandle = 1;
    std::atomic<int> rootLevel { static_cast<int>(QVLevel::Warning) };
    QVDebugPrinter printer;
};

LoggingState &state()
{
    // Built on first use, so logging also works while other static objects are being initialised.
    static LoggingState s;
    return s;
}

} // namespace

QString levelName(QVLevel level)
{
    switch (level) {
    case QVLevel::All:
        return QStringLiteral("ALL");
    case QVLevel::Finest:
        return QStringLiteral("FINEST");
    case QVLevel::Finer:
        return QStringLiteral("FINER");
    case QVLevel::Fine:
        return QStringLiteral("FINE");
    case QVLevel::Config:
        return QStringLiteral("CONFIG");
    case QVLevel::Info:
        return QStringLiteral("INFO");
    case QVLevel::Warning:
        return QStringLiteral("WARNING");
    case QVLevel::Severe:
        return QStringLiteral("SEVERE");
    case QVLevel::Shout:
        return QStringLiteral("SHOUT");
    case QVLevel::Off:
        return QStringLiteral("OFF");
    }
    return QString();
}

QVLogger &QVLogger::get(const QString &name)
{
    auto &s = state();
    // Lookup and insertion share one lock, so two threads asking for the same new name get the
    // same logger.
    QMutexLocker lock(&s.mutex);
    auto it = s.loggers.find(name);
    if (it == s.loggers.end()) {
        it = s.loggers.emplace(name, std::make_unique<QVLogger>(name)).first;
    }
    return *it->second;
}

bool QVLogger::isLoggable(QVLevel level) const
{
    // Off serves only as a threshold; a message given that level is refused whatever the root
    // level. A level equal to the root passes.
    return level != QVLevel::Off && static_cast<int>(level) >= state().rootLevel.load();
}

void QVLogger::log(
    QVLevel level, const QString &message, const QString &error, const QString &stackTrace) const
{
    if (!isLoggable(level)) {
        return;
    }
    QVLogRecord record { level, message, m_name, QDateTime::currentDateTime(), error, stackTrace };
    std::vector<QVLogging::Listener> listeners;
    {
        QMutexLocker lock(&state().mutex);
        // The copy lets a listener add or remove listeners while it runs. A listener removed by
        // another thread after this point can still get this record.
        for (const auto &entry : state().listeners) {
            listeners.push_back(entry.second);
        }
    }
    // Listeners run outside the lock so that one may log again.
    for (const auto &listener : listeners) {
        listener(record);
    }
}

QVLevel QVLogging::rootLevel()
{
    return static_cast<QVLevel>(state().rootLevel.load());
}

void QVLogging::setRootLevel(QVLevel level)
{
    state().rootLevel.store(static_cast<int>(level));
}

int QVLogging::addListener(Listener listener)
{
    auto &s = state();
    QMutexLocker lock(&s.mutex);
    // Handles count up from 1 and are not reused after removal, so a stale handle cannot remove a
    // newer listener.
    const int handle = s.nextHandle++;
    s.listeners.emplace_back(handle, std::move(listener));
    return handle;
}

void QVLogging::removeListener(int handle)
{
    auto &s = state();
    QMutexLocker lock(&s.mutex);
    std::erase_if(s.listeners, [handle](const auto &entry) { return entry.first == handle; });
}

void QVLogging::clearListeners()
{
    auto &s = state();
    QMutexLocker lock(&s.mutex);
    s.listeners.clear();
}

void setDebugPrinter(QVDebugPrinter printer)
{
    auto &s = state();
    QMutexLocker lock(&s.mutex);
    // Setting an empty printer brings back the stderr output.
    s.printer = std::move(printer);
}

void debugPrint(const QString &text)
{
    QVDebugPrinter printer;
    {
        auto &s = state();
        QMutexLocker lock(&s.mutex);
        // Copied so that it runs without the lock, which is not recursive: a printer may call
        // debugPrint() or setDebugPrinter() itself.
        printer = s.printer;
    }
    if (printer) {
        printer(text);
        return;
    }
    const QByteArray bytes = text.toUtf8();
    std::fprintf(stderr, "%s\n", bytes.constData());
}

} // namespace qv
