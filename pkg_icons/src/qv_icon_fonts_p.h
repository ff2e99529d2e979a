#pragma once

#include <pkg_icons/qv_icon_data.h>

#include <QString>

namespace qv {

// Registers the package's resources (drawings, fonts, glyph map) once.
void ensureIconResources();

// The code point of a glyph of the Material font by its name in the font's glyph map; 0 when
// the map has no such name.
char32_t materialGlyphNamed(const QString &name);

// The family that the font database reports for a font the icon table names ("MaterialIcons"
// -> "Material Icons", "AntDesign" -> "anticon"), loading the kit's fonts on first use. Empty
// for a family the kit does not carry (the maker's own "QVImpositionIcons").
QString loadedIconFamily(const QString &tableFamily);

// The code point to draw for an icon of the font table. The table's Material code points come
// from another numbering than the Material font the kit carries; for those icons the glyph is
// taken by name from the font's glyph map.
char32_t drawnCodePoint(QVIcons icon, const QVIconData &data);

} // namespace qv
