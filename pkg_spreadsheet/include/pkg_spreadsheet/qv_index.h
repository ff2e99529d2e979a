#pragma once

#include <pkg_spreadsheet/qv_ordered_map.h>

#include <cstddef>
#include <memory>
#include <string_view>

namespace qv {

// Keys of a sheet to row or column numbers; the keys are views of the sheet's cells.
using KeyIndex = OrderedMap<std::size_t, std::string_view>;

// The keys of a sheet: each row's first cell to its row number and each cell of the first row
// to its column number, both in insertion order (a later duplicate wins, at the first position).
// The index keeps the cells its keys view alive.
class Index
{
public:
    KeyIndex rowKeys;
    KeyIndex columnKeys;
    std::shared_ptr<const void> keyStorage;

    void clear()
    {
        rowKeys.clear();
        columnKeys.clear();
        keyStorage.reset();
    }
};

} // namespace qv
