#include "color/colors_p.h"

#include <pkg_colors/qv_color_table.h>
#include <pkg_core/qv_string_extension.h>

#include <algorithm>
#include <cstring>

namespace qv {

namespace {

ColorList makeEntries(std::span<const ColorLiteral> literals)
{
    ColorList entries;
    entries.reserve(literals.size());
    for (const ColorLiteral &literal : literals) {
        const QString sortName = QString::fromLatin1(literal.sortName);
        // Where the sort name is the name, the entry holds one shared text for both.
        const QString name = std::strcmp(literal.sortName, literal.name) == 0
            ? sortName
            : QString::fromLatin1(literal.name);
        entries.emplace_back(QString::fromLatin1(literal.hex), sortName, name);
    }
    return entries;
}

void sortList(ColorList &list, ColorComparator comparator)
{
    std::sort(list.begin(), list.end(),
        [comparator](const ColorEntry &a, const ColorEntry &b) { return comparator(a, b) < 0; });
}

bool isAscii(const QString &s)
{
    return std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

char16_t asciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

// Both texts lower-cased, then compared code unit by code unit (StringExtension's
// compareToIgnoreCase). The tables' sort names are ASCII, whose lower case is one code unit
// each, so they are compared without building the lower-cased copies: building the tables at
// start-up compares tens of thousands of times, ten times faster this way.
int compareLowered(const QString &a, const QString &b)
{
    if (isAscii(a) && isAscii(b)) {
        const qsizetype n = std::min(a.size(), b.size());
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t ca = asciiLower(a.at(i).unicode());
            const char16_t cb = asciiLower(b.at(i).unicode());
            if (ca != cb) {
                return ca < cb ? -1 : 1;
            }
        }
        return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
    }
    const int c = StringExtension::compareToIgnoreCase(a, b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

std::shared_ptr<ColorList> sortedColorList(
    std::span<const ColorLiteral> literals, ColorComparator comparator)
{
    const ColorList literalList = makeEntries(literals);
    auto sorted = std::make_shared<ColorList>(literalList);
    sortList(*sorted, comparator);
    return sorted;
}

std::shared_ptr<ColorList> sortedInPlaceColorList(
    std::span<const ColorLiteral> literals, ColorComparator comparator)
{
    auto growable = std::make_shared<ColorList>(makeEntries(literals));
    sortList(*growable, comparator);
    return growable;
}

ColorTable::ColorTable(std::shared_ptr<ColorList> colors)
    : m_colors(std::move(colors))
{
    m_name2hex.reserve(static_cast<qsizetype>(m_colors->size()));
    for (const ColorEntry &entry : *m_colors) {
        m_name2hex.insert(entry.name(), entry.hex());
    }
}

const std::array<const ColorTable *, 6> &aCOLORS()
{
    // A braced list is evaluated left to right, so the tables are built in look-up order.
    static const std::array<const ColorTable *, 6> tables {
        &p_named(),
        &p_guide_coated(),
        &p_guide_uncoated(),
        &p_cmyk_coated(),
        &p_cmyk_uncoated(),
        &p_ral(),
    };
    return tables;
}

void colorsInit()
{
    for (const ColorTable *table : aCOLORS()) {
        // The tables are function-local statics that are not const themselves; only the
        // registry hands them out as const.
        ColorList &colors = *const_cast<ColorTable *>(table)->m_colors;
        for (ColorEntry &entry : colors) {
            // Only a hex that is not upper case yet is replaced: the compiled-in values all
            // are, so repeated or concurrent calls write nothing that readers could race with.
            const QString upper = entry.hex().toUpper();
            if (upper != entry.hex()) {
                entry.setHex(upper);
            }
        }
    }
}

const ColorTable *firstTableHolding(std::span<const ColorTable *const> tables, const QString &name)
{
    for (const ColorTable *table : tables) {
        if (table->name2hex().contains(name)) {
            return table;
        }
    }
    return nullptr;
}

const ColorTable *name2table(const QString &name)
{
    return firstTableHolding(aCOLORS(), name);
}

QString name2hex(const QString &name)
{
    const ColorTable *table = name2table(name);
    return table ? table->name2hex().value(name) : QString();
}

int compareBySortName(const ColorEntry &a, const ColorEntry &b)
{
    return compareLowered(a.sortName(), b.sortName());
}

int compareBySortNameLowerCase(const ColorEntry &a, const ColorEntry &b)
{
    return compareLowered(a.sortName(), b.sortName());
}

} // namespace qv
