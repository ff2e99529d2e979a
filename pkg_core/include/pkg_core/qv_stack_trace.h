#pragma once

#include <QString>

namespace qv {

// The current call stack as text, one frame a line, innermost first: "#0      " (the frame
// number padded to eight columns) and the frame's demangled function, for example
// "#0      qv::QVLabel::build(QString const&)"; "<unknown>" where the symbol is not known.
// `skip` leaves out that many innermost frames besides this function's own.
QString currentStackTrace(int skip = 0);

} // namespace qv
