#include <pkg_colors/qv_color_extension.h>
#include <pkg_themes/qv_readable_colors.h>
#include <pkg_themes/themes/qv_brand_themes.h>

#include <gtest/gtest.h>

namespace {

using namespace qv;
using ColorExtension::contrastRatio;

std::string describe(const QVReadablePair &pair)
{
    return QStringLiteral("%1 (%2): %3 on %4")
        .arg(pair.name,
            pair.mode == QVBrightness::dark ? QStringLiteral("dark") : QStringLiteral("light"),
            pair.painted.name(QColor::HexArgb), pair.background.name())
        .toStdString();
}

// Every mended pair reaches its ratio with the colours that are painted, and none of them did
// with the colours as designed (so each entry is a pair that needed mending).
TEST(QVReadableColors, EveryMendedPairReachesItsRatio)
{
    const auto table = readableColorTable();
    ASSERT_FALSE(table.empty());
    for (const QVReadablePair &pair : table) {
        ASSERT_EQ(pair.background.alpha(), 255) << describe(pair);
        const QColor painted = ColorExtension::over(pair.painted, pair.background);
        EXPECT_GE(contrastRatio(painted, pair.background), pair.required) << describe(pair);
        if (pair.apartFrom) {
            EXPECT_GE(contrastRatio(painted, *pair.apartFrom), pair.apartBy) << describe(pair);
        }
        const QColor designed = ColorExtension::over(pair.designed, pair.background);
        const bool designedFails = contrastRatio(designed, pair.background) < pair.required
            || (pair.apartFrom && contrastRatio(designed, *pair.apartFrom) < pair.apartBy);
        EXPECT_TRUE(designedFails) << "needed no mending: " << describe(pair);
    }
}

// Mended colours keep their hue and move no further than needed: the text and icon colours are
// the nearest of their hue (ColorExtension::nearestWithContrast), so one notch less would fail.
TEST(QVReadableColors, MendedTextColoursKeepTheirHue)
{
    const QVThemeData &light = *ThemeQuarnVelmstad::instance().light();
    const QVThemeData &dark = *ThemeQuarnVelmstad::instance().dark();

    const struct
    {
        const char *name;
        QColor designed, painted;
    } cases[] = {
        // The log's warning lines are #FFC107 as designed (also for a bold warning entry), which
        // a light panel cannot show: there they are a darker amber. A dark panel keeps #FFC107.
        { "warning, light", QColor(0xFF, 0xC1, 0x07), QVReadableColors::logWarning(light) },
        { "time, dark", QColor(0xDC, 0x35, 0x45), QVReadableColors::logTime(dark) },
        { "info, dark", QColor(0x21, 0x96, 0xF3), QVReadableColors::logInfo(dark) },
        { "error, dark", QColor(0xDC, 0x35, 0x45), QVReadableColors::logError(dark) },
        { "ok, dark", QColor(0x19, 0x87, 0x54), QVReadableColors::logOk(dark) },
        { "unknown, dark", QColor(0xFF, 0x00, 0x00), QVReadableColors::logUnknown(dark) },
        { "links", QColor(0xFF, 0xEB, 0x3B), QVReadableColors::failedLink() },
        { "icons, dark", QColor(0x4A, 0x4A, 0x4A), *dark.iconTheme.color },
    };

    for (const auto &c : cases) {
        EXPECT_NE(c.painted, c.designed) << c.name;
        if (c.designed.hslSaturationF() > 0) {
            EXPECT_NEAR(c.painted.hslHueF(), c.designed.hslHueF(), 0.02) << c.name;
        } else {
            EXPECT_EQ(c.painted.hslSaturationF(), 0) << c.name;
        }
    }
    // The modes where a colour as designed can be read keep it exactly.
    EXPECT_EQ(QVReadableColors::logWarning(dark), QColor(0xFF, 0xC1, 0x07));
    EXPECT_EQ(QVReadableColors::logTime(light), QColor(0xDC, 0x35, 0x45));
    EXPECT_EQ(QVReadableColors::logInfo(light), QColor(0x21, 0x96, 0xF3));
    EXPECT_EQ(QVReadableColors::logError(light), QColor(0xDC, 0x35, 0x45));
    EXPECT_EQ(QVReadableColors::logOk(light), QColor(0x19, 0x87, 0x54));
    EXPECT_EQ(QVReadableColors::logUnknown(light), QColor(0xFF, 0x00, 0x00));
    EXPECT_EQ(*light.iconTheme.color, QColor(0x00, 0x5C, 0xB2));
    EXPECT_EQ(QVReadableColors::crumbText(dark), dark.colorScheme.onSecondary);
    EXPECT_EQ(QVReadableColors::tooltipText(light), QColor(Qt::white));
    EXPECT_EQ(QVReadableColors::waitingAnimation(light), QColor(0, 0, 0, 31));
    EXPECT_EQ(QVReadableColors::failedText(), QColor(Qt::white));
    EXPECT_EQ(QVReadableColors::queueTitle(light), QColor(Qt::black));
    EXPECT_EQ(QVReadableColors::queueSelectedText(light), light.colorScheme.primary);
}

} // namespace
