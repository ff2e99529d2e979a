/*
 * Checks icon rendering by comparing pixels as well as table values. Each test resolves an icon
 * through the lookup functions (names, vector drawings, font code points) or draws it with QVIcon,
 * then inspects the resulting image. Icons for which lucideSvgFor answers non-null have a vector
 * drawing; others are drawn from a font glyph or, for one family, as a shared placeholder. The
 * helpers render and glyph both return ARGB32 images, so the two drawing paths can be compared
 * exactly. The last test turns to the widget, whose size and colour come from the surrounding
 * theme until set on the icon itself.
 */
#include "qv_icon_fonts_p.h"

#include <pkg_icons/qv_icon.h>
#include <pkg_themes/qv_theme_scope.h>
#include <pkg_themes/themes/qv_brand_themes.h>

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace qv;

// The result is measured in device pixels: size 24 at ratio 3 gives 72 by 72. Converting to one
// non-premultiplied format lets tests read plain colours and compare whole images.
QImage render(QVIcons icon, const QColor &color, double size, qreal ratio = 1.0)
{
    return QVIcon::pixmap(icon, color, size, ratio)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

// Any alpha above zero counts, so faint anti-aliased edge pixels weigh as much as solid ones.
// Colour plays no part.
int paintedPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += qAlpha(image.pixel(x, y)) > 0;
        }
    }
    return count;
}

TEST(QVIcons, DeclaredOrderAndTextForm)
{
    EXPECT_EQ(allIcons().size(), 302u);
    EXPECT_EQ(allIcons().front(), QVIcons::compose);
    EXPECT_EQ(allIcons().back(), QVIcons::zoomToggle);
    EXPECT_EQ(toString(QVIcons::compose), QStringLiteral("QVIcons.compose"));
    // The enumerator needs its trailing underscore because "export" is a C++ keyword; the text
    // form and the name lookup go without it.
    EXPECT_EQ(toString(QVIcons::export_), QStringLiteral("QVIcons.export"));
    EXPECT_EQ(iconFromName(QStringLiteral("export")), QVIcons::export_);
    EXPECT_EQ(iconFromName(QStringLiteral("rvt")), QVIcons::rvt);
    // Names match by exact case.
    EXPECT_FALSE(iconFromName(QStringLiteral("Export")));
    std::set<QString> names;
    for (QVIcons icon : allIcons()) {
        names.insert(iconName(icon));
    }
    // The set drops duplicates, so 302 entries for 302 icons means that no two icons share a name.
    EXPECT_EQ(names.size(), 302u);
}

TEST(QVIcon, EveryIconDrawsSomething)
{
    int drawings = 0;
    std::set<QString> distinct;
    for (QVIcons icon : allIcons()) {
        SCOPED_TRACE(toString(icon).toStdString());
        EXPECT_GT(paintedPixels(render(icon, Qt::black, 24)), 10);
        if (const QVLucideIconsSvg *svg = lucideSvgFor(icon)) {
            ++drawings;
            distinct.insert(svg->name);
        }
    }
    // 205 of the 302 icons have a vector drawing, which leaves 97 without one. With 184 distinct
    // names, 21 of the 205 reuse a drawing that another icon already has.
    EXPECT_EQ(drawings, 205);
    EXPECT_EQ(distinct.size(), 184u);
}

TEST(QVIcon, LineDrawingIsThinnedAndPaintedInTheColour)
{
    // Lucide's minus is one horizontal stroke along y = 12 from x = 5 to 19. At 240 pixels
    // (ten per unit) a 1.6-wide stroke covers 16 rows.
    const QColor red(200, 10, 30);
    const QImage minus = render(QVIcons::minus, red, 240);
    ASSERT_EQ(minus.size(), QSize(240, 240));
    int rows = 0;
    // Column 120 is x = 12, the middle of the stroke. The stroke spans y = 11.2 to 12.8, so rows
    // 112 to 127 should be fully opaque.
    for (int y = 0; y < 240; ++y) {
        rows += qAlpha(minus.pixel(120, y)) == 255;
    }
    EXPECT_NEAR(rows, 16, 1);
    // Pixel 30 is x = 3, while the round cap starts at 4.2, which is pixel 42.
    EXPECT_EQ(qAlpha(minus.pixel(30, 120)), 0); // left of x = 5 - 0.8 nothing is drawn
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 240; ++x) {
            const QRgb p = minus.pixel(x, y);
            // Partly transparent edge pixels are left out, since their colour is rounded when
            // premultiplied alpha is converted back. The assertion ends the test at the first
            // wrong pixel instead of reporting thousands.
            if (qAlpha(p) == 255) {
                ASSERT_EQ(QColor(p), red) << x << "," << y;
            }
        }
    }
    // Only the first stroke-width of 2 becomes 1.6.
    EXPECT_EQ(QVSvgIcon::thinned("a stroke-width=\"2\" b stroke-width=\"2\""),
        QByteArray("a stroke-width=\"1.6\" b stroke-width=\"2\""));
    // Because thinned changes just the first stroke-width, that one has to be the root element's,
    // from which the shapes inherit.
    EXPECT_TRUE(
        lucideSvgFor(QVIcons::folder)
            ->svg.startsWith(
                "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 "
                "0 24 24\" "
                "fill=\"none\" stroke=\"#000000\" stroke-width=\"2\" stroke-linecap=\"round\" "
                "stroke-linejoin=\"round\">"));
}

TEST(QVIcon, StaysSharpAtThreeTimesTheSize)
{
    // Edge pixels make up a larger share of the small image, so the ratio of painted areas is not
    // exactly nine; 6.5 to 11.5 is accepted.
    const QImage once = render(QVIcons::folder, Qt::black, 24, 1.0);
    const QImage thrice = render(QVIcons::folder, Qt::black, 24, 3.0);
    EXPECT_EQ(thrice.size(), QSize(72, 72));
    // Drawn at the pixel ratio, not scaled up: nine times the area is painted, give or take
    // the anti-aliased edges, and the stroke's inside is solid.
    EXPECT_NEAR(paintedPixels(thrice) / double(paintedPixels(once)), 9.0, 2.5);
    int solid = 0;
    for (int y = 0; y < 72; ++y) {
        for (int x = 0; x < 72; ++x) {
            solid += qAlpha(thrice.pixel(x, y)) == 255;
        }
    }
    EXPECT_GT(solid, 100);
}

TEST(QVIcon, StaysSharpUnderAScaledPainter)
{
    // Drawn through a painter scaled by three, as a capture may do, the drawing is as sharp as
    // one drawn at three times the pixel ratio.
    QImage scaled(72, 72, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised memory, which would show up in the exact comparison below.
    scaled.fill(Qt::transparent);
    QPainter painter(&scaled);
    painter.scale(3, 3);
    QVIcon::paint(&painter, QRectF(0, 0, 24, 24), QVIcons::folder, Qt::black);
    // Painting must be finished before the image is read, and the painter would otherwise stay
    // active until the end of the test.
    painter.end();
    QImage direct = render(QVIcons::folder, Qt::black, 24, 3.0);
    // Changes the image's metadata alone: no pixel is resampled, and both images are 72 by 72.
    direct.setDevicePixelRatio(1);
    EXPECT_EQ(scaled.convertToFormat(QImage::Format_ARGB32), direct);
}

TEST(QVIcon, SharedDrawings)
{
    // Compares pointers: both icons must resolve to the same table entry, not merely to equal
    // drawings.
    EXPECT_EQ(lucideSvgFor(QVIcons::clear), lucideSvgFor(QVIcons::close));
    EXPECT_EQ(lucideSvgFor(QVIcons::clear)->name, QStringLiteral("x"));
    EXPECT_EQ(lucideSvgFor(QVIcons::history)->name, QStringLiteral("landmark"));
    EXPECT_EQ(render(QVIcons::clear, Qt::black, 24), render(QVIcons::close, Qt::black, 24));
    EXPECT_EQ(lucideSvgFor(QVIcons::gear), nullptr);
}

// An expected font icon. The family name in the icon table can differ from the name the loaded
// font reports, as with "AntDesign" and "anticon", so both are kept.
struct FontRow
{
    QVIcons icon;
    // Values such as 0xF0226 do not fit in 16 bits.
    char32_t codePoint;
    const char *tableFamily;
    const char *loadedFamily;
};

const FontRow kFontRows[] = {
    { QVIcons::gear, 0xF118, "EvilIcons", "EvilIcons" },
    { QVIcons::keyEnter, 0xE6A0, "AntDesign", "anticon" },
    { QVIcons::savePdf, 0xF187, "Foundation", "fontcustom" },
    { QVIcons::yesDiap, 0xF058, "FontAwesome", "FontAwesome" },
    { QVIcons::noDiap, 0xF056, "FontAwesome", "FontAwesome" },
    { QVIcons::filePdf, 0xF0226, "MaterialCommunityIcons", "Material Design Icons" },
    { QVIcons::keySpace, 0xE256, "MaterialIcons", "Material Icons" },
    { QVIcons::valueAddDiap, 0xE147, "MaterialIcons", "Material Icons" },
};

TEST(QVIcon, FontGlyphsComeFromTheirOwnFamily)
{
    for (const FontRow &row : kFontRows) {
        SCOPED_TRACE(toString(row.icon).toStdString());
        const QVIconData data = QVIcon::iconData(row.icon);
        EXPECT_EQ(data.codePoint, row.codePoint);
        EXPECT_EQ(data.fontFamily, QLatin1String(row.tableFamily));
        const QFont font = QVIcon::iconFont(data.fontFamily, 24);
        // QFontInfo describes the font actually matched, so a silent substitution by a system font
        // shows up as a different family.
        EXPECT_EQ(QFontInfo(font).family(), QLatin1String(row.loadedFamily));
        const QRawFont raw = QRawFont::fromFont(font);
        EXPECT_EQ(raw.familyName(), QLatin1String(row.loadedFamily));
        // Tests the code point that gets drawn, which may differ from the table's.
        EXPECT_TRUE(raw.supportsCharacter(drawnCodePoint(row.icon, data)));
    }
}

// What the glyph of `codePoint` of `family` looks like, drawn as the icon draws glyphs.
QImage glyph(const QString &tableFamily, char32_t codePoint, double size)
{
    QImage image(
        static_cast<int>(size), static_cast<int>(size), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(QVIcon::iconFont(tableFamily, size));
    painter.setPen(Qt::black);
    // The explicit length is needed because the pointer leads to a single code point with no
    // terminator. Code points above 0xFFFF become a surrogate pair in the string.
    painter.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, QString::fromUcs4(&codePoint, 1));
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

TEST(QVIcon, MaterialIconsRenumberedGlyphsAreTakenByName)
{
    // The table's Material code points follow another numbering than the font: these icons draw
    // the glyph of their name instead.
    struct Row
    {
        QVIcons icon;
        char32_t tableCodePoint;
        const char *glyphName;
    };

    const Row rows[] = {
        { QVIcons::abc, 0xF05B1, "abc" },
        { QVIcons::dropDown, 0xEE8A, "arrow-drop-down" },
        { QVIcons::formatOverline, 0xF050D, "format-overline" },
        { QVIcons::onetwothree, 0xF05B0, "123" },
        { QVIcons::circle, 0xE163, "circle" },
    };
    const QRawFont raw = QRawFont::fromFont(QVIcon::iconFont(QStringLiteral("MaterialIcons"), 24));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.glyphName);
        const QVIconData data = QVIcon::iconData(row.icon);
        EXPECT_EQ(data.codePoint, row.tableCodePoint);
        const char32_t named = materialGlyphNamed(QLatin1String(row.glyphName));
        // The checks that follow depend on this code point, so a zero ends the test here.
        ASSERT_NE(named, 0u);
        EXPECT_EQ(drawnCodePoint(row.icon, data), named);
        EXPECT_TRUE(raw.supportsCharacter(named));
        EXPECT_EQ(render(row.icon, Qt::black, 24), glyph(data.fontFamily, named, 24));
    }
    // 0xE163 is this font's "send": the circle must not show it.
    EXPECT_EQ(materialGlyphNamed(QStringLiteral("send")), 0xE163u);
    EXPECT_NE(
        render(QVIcons::circle, Qt::black, 24), glyph(QStringLiteral("MaterialIcons"), 0xE163, 24));
    // Code points that the font shares with the table are drawn as they are.
    EXPECT_EQ(render(QVIcons::keySpace, Qt::black, 24),
        glyph(QStringLiteral("MaterialIcons"), 0xE256, 24));
}

TEST(QVIcon, MakersOwnFontIconsArePlaceholders)
{
    const QVIconData data = QVIcon::iconData(QVIcons::anchorCenterBottom);
    EXPECT_EQ(data.codePoint, 0xF101u);
    EXPECT_EQ(data.fontFamily, QStringLiteral("QVImpositionIcons"));
    EXPECT_EQ(QVIcon::iconData(QVIcons::typeSingleSided).codePoint, 0xF14Du);
    // The two code points differ, 0xF101 and 0xF14D, yet the images are identical, so the picture
    // does not depend on the code point.
    EXPECT_EQ(render(QVIcons::anchorCenterBottom, Qt::black, 24),
        render(QVIcons::typeSingleSided, Qt::black, 24));
    // Every icon has a font-table entry, the drawn ones too.
    EXPECT_EQ(QVIcon::iconData(QVIcons::folder).fontFamily, QStringLiteral("MaterialIcons"));
    EXPECT_NE(QVIcon::iconData(QVIcons::folder).codePoint, 0u);
}

TEST(QVIcon, SizeAndColourFallBackToTheTheme)
{
    // Works on a copy, so the changes below leave the shared theme instance alone.
    QVThemeData theme = *ThemeQuarnVelmstad::instance().light();
    theme.iconTheme.size.reset();
    // The scope receives its own copy; later edits to the local theme have no effect until
    // setTheme passes on a new one.
    QVThemeScope scope(std::make_shared<const QVThemeData>(theme));
    auto *icon = new QVIcon(QVIcons::folder, std::nullopt, std::nullopt, &scope);
    scope.setChild(icon);
    // With no size on the icon or in the theme, 24 is used.
    EXPECT_EQ(icon->sizeHint(), QSize(24, 24));
    EXPECT_EQ(icon->effectiveColor(), QColor(0x00, 0x5C, 0xB2));

    theme.iconTheme.size = 32;
    theme.iconTheme.color = QColor(Qt::red);
    scope.setTheme(std::make_shared<const QVThemeData>(theme));
    // The existing icon follows the new theme without being created again.
    EXPECT_EQ(icon->sizeHint(), QSize(32, 32));
    EXPECT_EQ(icon->effectiveColor(), QColor(Qt::red));
    // Values set on the icon win over the theme's 32 and red.
    icon->setSize(16);
    icon->setColor(QColor(Qt::green));
    EXPECT_EQ(icon->sizeHint(), QSize(16, 16));
    EXPECT_EQ(icon->effectiveColor(), QColor(Qt::green));

    // In a widget, at the widget's pixel ratio.
    icon->resize(16, 16);
    // At a pixel ratio above 1 the grabbed image is larger than 16 by 16, so a lower bound is
    // checked rather than an exact count.
    const QImage shot = icon->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_GT(paintedPixels(shot), 10);
}

} // namespace
