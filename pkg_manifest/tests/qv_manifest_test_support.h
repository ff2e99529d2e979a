#pragma once

#include <pkg_manifest/qv_manifest_value.h>

#include <QString>

#include <ostream>
#include <test_support/qv_qstring_printer.h>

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
