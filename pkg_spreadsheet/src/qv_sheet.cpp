#include "qv_text_p.h"

#include <pkg_spreadsheet/qv_sheet.h>

#include <algorithm>

namespace qv {

namespace {

// Whether a cell may need converting: it holds a tab, line feed or carriage return, or starts or
// ends with a byte that can begin or end a trimmed character or a soft hyphen.
bool mayNeedConversion(const std::string &cell)
{
    if (cell.empty())
        return false;
    const auto first = static_cast<unsigned char>(cell.front());
    const auto last = static_cast<unsigned char>(cell.back());
    if (first <= 0x20 || first >= 0x80 || last <= 0x20 || last >= 0x80)
        return true;
    // A plain loop: find_first_of with a character set searches the set once per byte.
    for (const char c : cell) {
        if (c == '\t' || c == '\n' || c == '\r')
            return true;
    }
    return false;
}

// Markers for line breaks and tabs, trimming, and one leading soft hyphen dropped.
bool convertSpecialCharacters(std::string &cell)
{
    if (!mayNeedConversion(cell))
        return false;
    std::string text = cell;
    text::replaceAll(text, "\r\n", "&crlf;");
    text::replaceAll(text, "\n", "&hrt;");
    text::replaceAll(text, "\r", "&srt;");
    text::replaceAll(text, "\t", "&tab;");
    std::string trimmed(text::trim(text));
    if (trimmed.size() >= 2 && static_cast<unsigned char>(trimmed[0]) == 0xC2
        && static_cast<unsigned char>(trimmed[1]) == 0xAD)
        trimmed.erase(0, 2);
    if (trimmed == cell)
        return false;
    cell = std::move(trimmed);
    return true;
}

} // namespace

Sheet::Sheet()
{
    _doUpdate();
}

Sheet::Sheet(std::vector<Row> dataGrid, std::vector<StyleRow> styleGrid)
    : data(std::move(dataGrid))
    , style(std::move(styleGrid))
{
    _doUpdate();
}

const Sheet &Sheet::zero()
{
    static const Sheet sheet;
    return sheet;
}

std::string Sheet::toString() const
{
    std::size_t size = 0;
    for (const Row &row : data) {
        for (const std::string &cell : row)
            size += cell.size() + 1;
        size += 1;
    }
    std::string out;
    out.reserve(size);
    for (const Row &row : data) {
        for (std::size_t j = 0; j < row.size(); ++j) {
            if (j > 0)
                out.push_back('\t');
            out += row[j];
        }
        out.push_back('\n');
    }
    return out;
}

void Sheet::_doUpdate()
{
    // Rows made equally long, styles completed.
    std::size_t n = 0;
    for (const Row &row : data)
        n = std::max(n, row.size());
    if (style.size() < data.size())
        style.resize(data.size());
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (data[i].size() < n)
            data[i].resize(n);
        if (style[i].size() < n)
            style[i].resize(n, Style::defaultStyle());
    }

    for (Row &row : data) {
        for (std::string &cell : row)
            convertSpecialCharacters(cell);
    }

    // Empty columns at the right end.
    if (!data.empty() && !data.front().empty()) {
        const std::size_t columns = data.front().size();
        std::size_t k = 0;
        while (k < columns) {
            const std::size_t column = columns - 1 - k;
            const bool empty = std::all_of(data.begin(), data.end(), [column](const Row &row) {
                return column >= row.size() || row[column].empty();
            });
            if (!empty)
                break;
            ++k;
        }
        if (k > 0 && k < columns) {
            for (std::size_t i = 0; i < data.size(); ++i) {
                if (data[i].size() > columns - k)
                    data[i].erase(data[i].begin() + static_cast<std::ptrdiff_t>(columns - k),
                                  data[i].begin()
                                      + static_cast<std::ptrdiff_t>(std::min(columns, data[i].size())));
                if (style[i].size() > columns - k)
                    style[i].erase(style[i].begin() + static_cast<std::ptrdiff_t>(columns - k),
                                   style[i].begin()
                                       + static_cast<std::ptrdiff_t>(std::min(columns, style[i].size())));
            }
        }
    }

    // Empty rows at the bottom.
    auto rowIsEmpty = [](const Row &row) {
        return std::all_of(row.begin(), row.end(), [](const std::string &cell) { return cell.empty(); });
    };
    std::size_t m = 0;
    while (m < data.size() && rowIsEmpty(data[data.size() - 1 - m]))
        ++m;
    if (m > 0 && m < data.size()) {
        const std::size_t r = data.size();
        data.resize(r - m);
        if (style.size() > r - m)
            style.erase(style.begin() + static_cast<std::ptrdiff_t>(r - m),
                        style.begin() + static_cast<std::ptrdiff_t>(std::min(r, style.size())));
    }

    index.clear();
    for (auto &entry : rowIndexer(*this))
        index.rowKeys.set(entry.first, entry.second);
    for (auto &entry : columnIndexer(*this))
        index.columnKeys.set(entry.first, entry.second);
}

OrderedMap<std::size_t> Sheet::_defaultRowIndexer(const Sheet &sheet)
{
    OrderedMap<std::size_t> keys;
    if (sheet.data.empty() || sheet.getColumnCount() == 0)
        return keys;
    for (std::size_t i = 0; i < sheet.data.size(); ++i)
        keys.set(sheet.data[i].empty() ? std::string() : sheet.data[i].front(), i);
    return keys;
}

OrderedMap<std::size_t> Sheet::_defaultColumnIndexer(const Sheet &sheet)
{
    OrderedMap<std::size_t> keys;
    if (sheet.data.empty() || sheet.getColumnCount() == 0)
        return keys;
    const Row &first = sheet.data.front();
    for (std::size_t j = 0; j < first.size(); ++j)
        keys.set(first[j], j);
    return keys;
}

} // namespace qv
