#pragma once

#include <QString>

namespace qv {

// The severity of a log entry. The declared order matters: the log viewer colours an entry by
// the value's position. `unknown` is carried by no entry of this system; `ok` is the default.
enum class ErrorSeverity { unknown = 0, error, warning, info, ok };

// "ErrorSeverity." followed by the value's name, for example "ErrorSeverity.warning".
QString errorSeverityText(ErrorSeverity severity);

} // namespace qv
