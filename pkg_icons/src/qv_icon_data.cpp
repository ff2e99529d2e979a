/*
 * Gives an icon the glyph it has in an icon font: the code point, the family and, for some fonts,
 * a package. A fixed table answers for the icons listed in it; for the rest, the icon's name is
 * put into hyphenated spelling and looked up in the Material glyph map, with a question mark as
 * the last resort. Both routes end in the same kind of record, which doesn't tell the caller which
 * one was taken. The table is built on the first request and only read after that. Before drawing,
 * a record still has to pass through drawnCodePoint, which replaces some of the table's Material
 * codes.
 */
#include "qv_icon_fonts_p.h"

#include <pkg_icons/qv_icon_data.h>

#include <map>

namespace qv {

namespace {

// The glyphs of the icons that have no line drawing. The toolkit's Material font carries no
// package; the open icon fonts come with the vector-icons package.
const std::map<QVIcons, QVIconData> &fontTable()
{
    // A code point means something only together with its family: 0xF118 is distribution in
    // QVImpositionIcons but gear in EvilIcons, so the two must be changed as a pair. Codes don't
    // rise evenly from row to row (distribution is 0xF118, distributionBlack 0xF115,
    // distributionBlackColumns 0xF113), so none can be computed from a base value. Some lie above
    // 0xFFFF, such as 0xF05B1 for abc, and take two UTF-16 units in a QString; a single QChar
    // can't hold them. A second row for the same icon would be dropped silently, since std::map
    // keeps the first of equal keys.
    static const std::map<QVIcons, QVIconData> table {
        { QVIcons::anchorCenterBottom,
            { 0xF101, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::anchorCenterCenter,
            { 0xF102, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::anchorCenterTop,
            { 0xF103, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::anchorHCenter,
            { 0xF104, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::anchorHLeft, { 0xF105, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::anchorHRight,
            { 0xF106, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::anchorLeftBottom,
            { 0xF107, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::anchorLeftCenter,
            { 0xF108, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::anchorLeftTop,
            { 0xF109, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::anchorRightBottom,
            { 0xF10A, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::anchorRightCenter,
            { 0xF10B, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::anchorRightTop,
            { 0xF10C, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::anchorVBottom,
            { 0xF10D, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::anchorVCenter,
            { 0xF10E, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::anchorVTop, { 0xF10F, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::bleed, { 0xF110, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::cropmarksOff,
            { 0xF111, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::cropmarksOn, { 0xF112, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::distribution,
            { 0xF118, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::distributionBlack,
            { 0xF115, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::distributionBlackColumns,
            { 0xF113, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::distributionBlackRows,
            { 0xF114, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::distributionColumns,
            { 0xF116, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::distributionRows,
            { 0xF117, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::facingHeadToFoot,
            { 0xF119, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::facingHeadToHead,
            { 0xF11A, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::facingSideBySide,
            { 0xF11B, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::facingWideHeadToFoot,
            { 0xF11C, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::facingWideHeadToHead,
            { 0xF11D, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::facingWideSideBySide,
            { 0xF11E, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::flowdirectionHorizontal,
            { 0xF11F, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::flowdirectionVertical,
            { 0xF120, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::flowstartBottomLeft,
            { 0xF121, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::flowstartBottomRight,
            { 0xF122, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::flowstartGridBottomLeft,
            { 0xF123, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::flowstartGridBottomRight,
            { 0xF124, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::flowstartGridTopLeft,
            { 0xF125, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::flowstartGridTopRight,
            { 0xF126, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::flowstartTopLeft,
            { 0xF127, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::flowstartTopRight,
            { 0xF128, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::impositionBottom,
            { 0xF129, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::impositionCenter,
            { 0xF12D, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::impositionCenterBottom,
            { 0xF12A, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::impositionCenterCenter,
            { 0xF12B, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::impositionCenterTop,
            { 0xF12C, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::impositionLeft,
            { 0xF131, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::impositionLeftBottom,
            { 0xF12E, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::impositionLeftCenter,
            { 0xF12F, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::impositionLeftTop,
            { 0xF130, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::impositionRight,
            { 0xF135, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::impositionRightBottom,
            { 0xF132, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::impositionRightCenter,
            { 0xF133, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::impositionRightTop,
            { 0xF134, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::impositionTop,
            { 0xF136, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::interspace, { 0xF139, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::interspaceHorizontal,
            { 0xF137, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::interspaceVertical,
            { 0xF138, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::locationBigLeftRight,
            { 0xF13A, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::locationBigTopBottom,
            { 0xF13B, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::locationLeftRight,
            { 0xF13C, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::locationLightLeftRight,
            { 0xF13D, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::locationLightNone,
            { 0xF13E, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::locationLightTopBottom,
            { 0xF13F, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::locationNone,
            { 0xF140, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::locationTopBottom,
            { 0xF141, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::orientateEast,
            { 0xF142, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::orientateNorth,
            { 0xF143, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::orientateSouth,
            { 0xF144, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::orientateWest,
            { 0xF145, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::pageboxes, { 0xF147, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::pageboxesNo, { 0xF146, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::positionLandscape,
            { 0xF148, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::positionPortrait,
            { 0xF149, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::rotateLeft, { 0xF14A, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::rotateRight, { 0xF14B, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::typeDoubleSided,
            { 0xF14C, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::typeSingleSided,
            { 0xF14D, QStringLiteral("QVImpositionIcons"), QString(), false } },
        { QVIcons::abc, { 0xF05B1, QStringLiteral("MaterialIcons"), QString(), false } },
        { QVIcons::circle, { 0xE163, QStringLiteral("MaterialIcons"), QString(), false } },
        { QVIcons::dropDown, { 0xEE8A, QStringLiteral("MaterialIcons"), QString(), false } },
        { QVIcons::filePdf,
            { 0xF0226, QStringLiteral("MaterialCommunityIcons"), QStringLiteral("vector_icons"),
                false } },
        { QVIcons::formatOverline, { 0xF050D, QStringLiteral("MaterialIcons"), QString(), false } },
        { QVIcons::gear,
            { 0xF118, QStringLiteral("EvilIcons"), QStringLiteral("vector_icons"), false } },
        { QVIcons::keyComma,
            { 0xF0E23, QStringLiteral("MaterialCommunityIcons"), QStringLiteral("vector_icons"),
                false } },
        { QVIcons::keyEnter,
            { 0xE6A0, QStringLiteral("AntDesign"), QStringLiteral("vector_icons"), false } },
        { QVIcons::keySpace, { 0xE256, QStringLiteral("MaterialIcons"), QString(), false } },
        { QVIcons::onetwothree, { 0xF05B0, QStringLiteral("MaterialIcons"), QString(), false } },
        { QVIcons::overline,
            { 0xF0EB3, QStringLiteral("MaterialCommunityIcons"), QStringLiteral("vector_icons"),
                false } },
        { QVIcons::palette,
            { 0xF0E0C, QStringLiteral("MaterialCommunityIcons"), QStringLiteral("vector_icons"),
                false } },
        { QVIcons::savePdf,
            { 0xF187, QStringLiteral("Foundation"), QStringLiteral("vector_icons"), false } },
        { QVIcons::scanner,
            { 0xF06AB, QStringLiteral("MaterialCommunityIcons"), QStringLiteral("vector_icons"),
                false } },
        { QVIcons::shapeLine,
            { 0xF055E, QStringLiteral("MaterialCommunityIcons"), QStringLiteral("vector_icons"),
                false } },
        { QVIcons::straighten,
            { 0xF06AA, QStringLiteral("MaterialCommunityIcons"), QStringLiteral("vector_icons"),
                false } },
        { QVIcons::valueAddDiap, { 0xE147, QStringLiteral("MaterialIcons"), QString(), false } },
        { QVIcons::valueSubtractDiap,
            { 0xE15C, QStringLiteral("MaterialIcons"), QString(), false } },
        { QVIcons::yesDiap,
            { 0xF058, QStringLiteral("FontAwesome"), QStringLiteral("vector_icons"), false } },
        { QVIcons::noDiap,
            { 0xF056, QStringLiteral("FontAwesome"), QStringLiteral("vector_icons"), false } },
    };
    // The reference stays good until static objects are destroyed at program end: the table is a
    // function-local static, built once even if several threads make the first call together, and
    // const afterwards.
    return table;
}

// "bugReport" -> "bug-report": the Material glyph map's spelling of a name.
QString kebab(const QString &name)
{
    QString result;
    // Goes through UTF-16 units, not whole characters, which is enough here because the icon names
    // are plain ASCII. An empty name skips the loop and comes back empty.
    for (QChar c : name) {
        // Only a capital opens a new word; digits and hyphens are copied as they stand. Each
        // capital counts by itself, so a run such as "PDF" would become "-p-d-f". An icon name
        // therefore has to write just the first letter of a word large if its glyph is to be
        // found.
        if (c.isUpper()) {
            // The hyphen goes in ahead of the letter, so a name that began with a capital would
            // get a leading hyphen. The names in iconName's array all begin with a small letter.
            result += QLatin1Char('-');
            // The glyph map is searched by exact spelling, so a letter left large would make the
            // lookup miss.
            result += c.toLower();
        } else {
            result += c;
        }
    }
    // For "lineNorthEast", "line" is copied, N adds "-n", "orth" follows, E adds "-e" and "ast"
    // ends it: "line-north-east".
    return result;
}

} // namespace

// Tries three sources in order: the table's row, the Material glyph of the icon's own name, the
// question mark. bugReport has no row, so its name becomes "bug-report" and is looked up in the
// glyph map. A row wins even when the Material font also has a glyph of that name. The record is
// returned by value, so a caller may change it without touching the table. Its code point can be
// 0: then neither the name nor the question mark was found, as happens when the glyph map can't be
// read.
QVIconData iconDataFor(QVIcons icon)
{
    // fontTable() hands out the same map on each call, so this iterator may be compared with the
    // end() taken by the next line. If the function returned a copy, the two would belong to
    // different maps.
    auto it = fontTable().find(icon);
    if (it != fontTable().end()) {
        // The row leaves with the table's own code. For abc that is 0xF05B1, which drawnCodePoint
        // swaps for the code the glyph map has under "abc", if there is one.
        return it->second;
    }
    // Icons drawn from a line drawing still have a glyph of the Material font: the one of their
    // own name, else the outlined question mark.
    const char32_t byName = materialGlyphNamed(kebab(iconName(icon)));
    // Fetched whether or not the name was found; the map is already in memory by now, so this
    // costs one hash lookup. The text is written with its hyphen because it doesn't pass through
    // kebab.
    const char32_t fallback = materialGlyphNamed(QStringLiteral("help-outline"));
    // A missing glyph is reported as 0, so the code can be tested as a truth value. The family is
    // the table's spelling, which loadedIconFamily translates into the name the font database
    // knows. The code comes from the glyph map itself, and drawnCodePoint returns it unchanged:
    // the icons it looks up by name all have a row in the table and never get this far.
    return QVIconData { byName ? byName : fallback, QStringLiteral("MaterialIcons"), QString(),
        false };
}

} // namespace qv
