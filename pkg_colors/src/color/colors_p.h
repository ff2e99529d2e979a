#pragma once

#include <pkg_colors/qv_color_table.h>

#include <cstddef>
#include <memory>
#include <span>

// Private parts of the colour tables: the compiled-in entry lists and how they become sorted
// lists. The generated sources under src/color hold the literals.
namespace qv {

// One entry as constant data: plain pointers to string literals, so that the tables compile
// fast and cost nothing before their first read.
struct ColorLiteral
{
    const char *hex;
    const char *sortName;
    const char *name;
};

using ColorComparator = int (*)(const ColorEntry &, const ColorEntry &);

// Makes the entries of the literals, in their order, and returns a new list sorted ascending by
// the comparator.
std::shared_ptr<ColorList> sortedColorList(
    std::span<const ColorLiteral> literals, ColorComparator comparator);

// As sortedColorList(), by copying the entries into a growable list and sorting that in place.
std::shared_ptr<ColorList> sortedInPlaceColorList(
    std::span<const ColorLiteral> literals, ColorComparator comparator);

// The first of the tables whose map holds the name, or nullptr; the registry's look-up.
const ColorTable *firstTableHolding(std::span<const ColorTable *const> tables, const QString &name);

// The sorted entry lists, each built on its first read; the tables keep these very lists.
const std::shared_ptr<ColorList> &_aNAMED();
const std::shared_ptr<ColorList> &_aRAL();
const std::shared_ptr<ColorList> &_aGUIDE_COATED();
const std::shared_ptr<ColorList> &_aGUIDE_UNCOATED();
const std::shared_ptr<ColorList> &_aCMYK_COATED();
const std::shared_ptr<ColorList> &_aCMYK_UNCOATED();

} // namespace qv
