#pragma once

#include <pkg_icons/qv_icons.h>

#include <QString>

namespace qv {

// A glyph of an icon font: its code point, the font's family as the icon table names it
// ("MaterialIcons", "EvilIcons", "QVImpositionIcons", ...) and the package that carries it
// (empty for the toolkit's own and the maker's own fonts).
struct QVIconData
{
    char32_t codePoint = 0;
    QString fontFamily;
    QString fontPackage;
    bool matchTextDirection = false;

    bool operator==(const QVIconData &) const = default;
};

// The glyph that stands for every icon in the font table; consulted only for icons that have no
// line drawing.
QVIconData iconDataFor(QVIcons icon);

} // namespace qv
