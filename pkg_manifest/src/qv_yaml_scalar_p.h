#pragma once

#include <pkg_manifest/qv_manifest_value.h>

namespace qv::yaml_reader {

// What a plain (unquoted) scalar of that text reads as: null (empty, ~, null, Null, NULL), a flag
// (true, True, TRUE, false, False, FALSE), a whole number (decimal, 0o octal, 0x hexadecimal; a
// real when beyond 64 bits), a real (with a point or an exponent, .inf, .nan) or else the text.
QVManifestValue resolvePlainScalar(const QString &text);

} // namespace qv::yaml_reader
