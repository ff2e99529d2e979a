#pragma once

#include <pkg_core/qv_logger.h>

#include <QString>
#include <QtGlobal>

namespace qv {

// The logger of the log viewer, whose records are not handed to the debug printer.
inline constexpr char kLogViewerLoggerName[] = "QVLogViewer";

// A record as the debug printer receives it: the level's name, ": ", the record's local time
// ("yyyy-MM-dd HH:mm:ss.zzz"), ": ", the logger name, ":" and the message (no blank after the
// last colon): "WARNING: 2026-09-29 04:21:08.123: QVPaths:message".
QString debugPrinterLine(const QVLogRecord &record);

// The level of a Qt message as a record: debug FINE and info INFO (both below WARNING),
// warning WARNING, critical and fatal SEVERE.
QVLevel qtMessageLevel(QtMsgType type);

// The process's logging rules: the root level WARNING, and every record of a logger other than
// "QVLogViewer" handed to debugPrint() as debugPrinterLine. Qt's own messages become records
// too (qtMessageLevel), of the logger named after the message's category ("default" for
// plain qWarning()); a fatal message still ends the process. Start-up calls it once, after it
// has replaced the debug printer; calling it again changes nothing.
void configureLogging();

} // namespace qv
