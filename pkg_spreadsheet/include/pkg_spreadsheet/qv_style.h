#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace qv {

// The style of one sheet cell: alignment, font and background colour (eight hexadecimal digits,
// alpha first), bold and italic. A value: copies share one immutable record, so a grid of
// millions of styles costs one pointer per cell.
class Style
{
public:
    // The default style: "left", "FF000000", "FFFFFFFF", not bold, not italic.
    Style();
    Style(std::string align, std::string fontColor, std::string backgroundColor, bool bold,
        bool italic);

    // The one shared default style.
    static const Style &defaultStyle();

    const std::string &align() const { return m_fields->align; }

    const std::string &fontColor() const { return m_fields->fontColor; }

    const std::string &backgroundColor() const { return m_fields->backgroundColor; }

    bool bold() const { return m_fields->bold; }

    bool italic() const { return m_fields->italic; }

    // "Style(align=left, fontColor=FF000000, backgroundColor=FFFFFFFF, bold=false, italic=false)"
    std::string toString() const;

    // Equal when the five fields are equal; equal styles have equal hashes.
    bool operator==(const Style &other) const;
    std::size_t hash() const;

private:
    struct Fields
    {
        std::string align;
        std::string fontColor;
        std::string backgroundColor;
        bool bold = false;
        bool italic = false;
    };

    std::shared_ptr<const Fields> m_fields;
};

} // namespace qv

template <> struct std::hash<qv::Style>
{
    std::size_t operator()(const qv::Style &style) const { return style.hash(); }
};
