#pragma once

#include <QString>

#include <ostream>

// Shows texts in failure messages as text rather than as UTF-16 code units.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
