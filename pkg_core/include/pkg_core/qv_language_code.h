#pragma once

#include <QString>

namespace qv {

// The language code of a locale name such as "nl_BE", "en-US", "zh-Hant-TW" or "iw": the part
// before the first '_' or '-', in lower case, with a retired code replaced by its successor
// ("iw" gives "he", "in" "id", "ji" "yi", "jw" "jv", "mo" "ro", "tl" "fil"). Every text look-up
// of the system takes its language through this one function and its one table. Never throws.
QString canonicalLanguageCode(const QString &locale);

} // namespace qv
