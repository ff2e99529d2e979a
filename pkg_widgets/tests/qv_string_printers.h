#pragma once

#include <QString>
#include <QStringList>

#include <ostream>

// Shows texts in failure messages as text rather than as UTF-16 code units.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList &list, std::ostream *out)
{
    *out << '{';
    for (const QString &text : list) {
        *out << "\n  \"" << text.toStdString() << '"';
    }
    *out << " }";
}
