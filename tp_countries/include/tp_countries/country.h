#pragma once

#include <QString>

namespace qv {

// A country, known by its code in upper case: two letters, or a subdivision code such as GB-ENG.
struct Country
{
    QString isoCode;

    friend bool operator==(const Country &, const Country &) = default;
};

} // namespace qv
