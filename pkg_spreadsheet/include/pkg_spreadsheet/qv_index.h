#pragma once

#include <pkg_spreadsheet/qv_ordered_map.h>

#include <cstddef>

namespace qv {

// The keys of a sheet: each row's first cell to its row number and each cell of the first row
// to its column number, both in insertion order (a later duplicate wins, at the first position).
class Index
{
public:
    OrderedMap<std::size_t> rowKeys;
    OrderedMap<std::size_t> columnKeys;

    void clear()
    {
        rowKeys.clear();
        columnKeys.clear();
    }
};

} // namespace qv
