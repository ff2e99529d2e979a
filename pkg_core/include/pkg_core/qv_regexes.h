#pragma once

#include <QRegularExpression>

namespace qv {

// Shared regular expressions, each built once on first use. Case-sensitive; anchored with
// \A and \z where they mean the whole text.

// Two or more whitespace characters in a row (whitespace as JavaScript's \s defines it).
const QRegularExpression &reMultipleSpaces();

// An optional sign and one or more ASCII digits, nothing else.
const QRegularExpression &reInteger();

// "#" followed by six or three hexadecimal digits, nothing else.
const QRegularExpression &hexColorRegexp();

} // namespace qv
