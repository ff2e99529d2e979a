/*
 * Implements a cell style as a pointer to constant fields, so default-constructed styles share one
 * block. Equality and hash go by field values, not by that pointer.
 */
#include <pkg_spreadsheet/qv_style.h>

namespace qv {

namespace {

std::size_t combine(std::size_t seed, std::size_t value)
{
    // Shifting the seed makes the order count: swapping font and background colours changes the
    // hash.
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

} // namespace

Style::Style()
    : m_fields(defaultStyle().m_fields)
{ }

Style::Style(
    std::string align, std::string fontColor, std::string backgroundColor, bool bold, bool italic)
    : m_fields(std::make_shared<const Fields>(Fields {
        std::move(align), std::move(fontColor), std::move(backgroundColor), bold, italic }))
{ }

const Style &Style::defaultStyle()
{
    // This must not use the default constructor, which calls this function and would re-enter the
    // initialisation.
    static const Style style("left", "FF000000", "FFFFFFFF", false, false);
    return style;
}

std::string Style::toString() const
{
    return "Style(align=" + align() + ", fontColor=" + fontColor()
        + ", backgroundColor=" + backgroundColor() + ", bold=" + (bold() ? "true" : "false")
        + ", italic=" + (italic() ? "true" : "false") + ")";
}

bool Style::operator==(const Style &other) const
{
    // Styles sharing their fields are equal without comparing strings.
    if (m_fields == other.m_fields) {
        return true;
    }
    return align() == other.align() && fontColor() == other.fontColor()
        && backgroundColor() == other.backgroundColor() && bold() == other.bold()
        && italic() == other.italic();
}

std::size_t Style::hash() const
{
    // The hash must cover no field that operator== ignores, or equal styles could hash
    // differently.
    std::hash<std::string> text;
    std::size_t seed = text(align());
    seed = combine(seed, text(fontColor()));
    seed = combine(seed, text(backgroundColor()));
    seed = combine(seed, bold() ? 1 : 0);
    return combine(seed, italic() ? 1 : 0);
}

} // namespace qv
