#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

namespace qv {

// Levels of the named loggers, lowest first. The root level is WARNING: records below it are
// not logged, so traces (INFO) and CONFIG lines stay silent unless the level is lowered.
enum class QVLevel { All = 0, Finest, Finer, Fine, Config, Info, Warning, Severe, Shout, Off };

// The level's name as records print it: "CONFIG", "INFO", "WARNING", "SEVERE", ...
QString levelName(QVLevel level);

// One logged record.
struct QVLogRecord
{
    QVLevel level = QVLevel::Info;
    QString message;
    QString loggerName;
    QDateTime time;
    QString error; // text form of an attached error, empty when none
    QString stackTrace; // empty when none
};

// A named logger. Loggers are process-wide and live until the process ends; the level that
// counts is the root level (see QVLogging). Thread-safe: the background worker logs too.
class QVLogger
{
public:
    // The logger of that name, created on first use.
    static QVLogger &get(const QString &name);

    const QString &name() const { return m_name; }

    bool isLoggable(QVLevel level) const;

    // Hands a record to every record listener when the level is loggable.
    void log(QVLevel level, const QString &message, const QString &error = {},
        const QString &stackTrace = {}) const;

    void config(const QString &message) const { log(QVLevel::Config, message); }

    void info(const QString &message) const { log(QVLevel::Info, message); }

    void warning(const QString &message) const { log(QVLevel::Warning, message); }

    void severe(
        const QString &message, const QString &error = {}, const QString &stackTrace = {}) const
    {
        log(QVLevel::Severe, message, error, stackTrace);
    }

    explicit QVLogger(QString name)
        : m_name(std::move(name))
    { }

private:
    QString m_name;
};

// The logging configuration shared by all loggers: the root level and the record stream.
class QVLogging
{
public:
    using Listener = std::function<void(const QVLogRecord &)>;

    static QVLevel rootLevel();

    static void setRootLevel(QVLevel level);

    // Adds a listener to the record stream; returns a handle for removeListener. Listeners run
    // on the thread that logs, in the order they were added.
    static int addListener(Listener listener);

    static void removeListener(int handle);

    // Removes every listener (tests, and start-up when it configures logging anew).
    static void clearListeners();
};

// The replaceable debug printer that receives every debug line of the process. By default it
// writes the line to standard error; start-up replaces it by one that discards its text.
using QVDebugPrinter = std::function<void(const QString &)>;
void setDebugPrinter(QVDebugPrinter printer);
void debugPrint(const QString &text);

} // namespace qv
