#pragma once

#include <set>
#include <string>
#include <vector>

namespace qv::test {

// Writes a small xlsx workbook with one sheet ("Blad1") of the given rows, the way office
// programs store them: texts as shared strings, empty cells left out. Cells in
// `numberColumns` (0-based) whose text is a plain decimal integer without leading zeros are
// stored as numbers. Throws std::runtime_error when the file cannot be written.
void writeBriefingWorkbook(const std::string &path,
    const std::vector<std::vector<std::string>> &rows,
    const std::set<std::size_t> &numberColumns = {});

} // namespace qv::test
