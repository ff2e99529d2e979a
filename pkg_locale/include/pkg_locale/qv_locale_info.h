#pragma once

#include <QLocale>
#include <QString>

namespace qv {

// One locale the application offers, by its text ("nl_NL").
struct QVLocaleInfo
{
    QString code;

    // The locale of the language before the first "_" and the country after the last "_".
    QLocale toLocale() const;

    friend bool operator==(const QVLocaleInfo &, const QVLocaleInfo &) = default;
};

} // namespace qv
