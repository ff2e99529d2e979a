/*
 * Makes gtest print manifest values and maps as their text form, so that a failed comparison shows
 * readable content.
 */
#pragma once

#include <pkg_manifest/qv_manifest_value.h>
#include <test_support/qv_qstring_printer.h>

#include <QString>

#include <ostream>

namespace qv {

inline void PrintTo(const QVManifestValue &value, std::ostream *out)
{
    *out << value.textForm().toStdString();
}

inline void PrintTo(const QVManifestMap &map, std::ostream *out)
{
    *out << QVManifestValue(map).textForm().toStdString();
}

} // namespace qv
