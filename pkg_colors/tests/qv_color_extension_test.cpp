/*
 * Pins down the colour helpers for QColor and their conversion to and from RGB with worked values.
 * Most tests compare 8-bit channels through one shared helper, which expects an opaque result
 * unless a test names another alpha. The contrast tests build on each other: the ratio is first
 * checked against reference values and then used to judge the colours that the search for a
 * readable one returns.
 */
#include <pkg_colors/qv_color_extension.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using qv::RGB;
namespace CE = qv::ColorExtension;

// The checks are EXPECT and not ASSERT, so one wrong colour reports each channel that differs.
void expectColor(const QColor &c, int red, int green, int blue, int alpha = 255)
{
    EXPECT_EQ(c.red(), red);
    EXPECT_EQ(c.green(), green);
    EXPECT_EQ(c.blue(), blue);
    EXPECT_EQ(c.alpha(), alpha);
}

TEST(ColorExtension, DarkensAndLightensByAWholePercentage)
{
    expectColor(CE::darken(QColor(255, 255, 255), 100), 216, 216, 216);
    expectColor(CE::darken(QColor(255, 255, 255), 200), 177, 177, 177);
    expectColor(CE::lighten(QColor(0, 0, 0), 75), 29, 29, 29);
    // Built from floats with alpha 0.5, which reads back as 128; darkening must change the
    // channels, leave that alpha alone and return an Rgb colour.
    const QColor halfAlpha = CE::darken(QColor::fromRgbF(1, 1, 1, 0.5), 100);
    expectColor(halfAlpha, 216, 216, 216, 128);
    EXPECT_EQ(halfAlpha.spec(), QColor::Rgb);
}

TEST(ColorExtension, MonochromeAndMostContrasting)
{
    expectColor(CE::mostContrastingBlackOrWhite(QColor(255, 255, 255)), 0, 0, 0);
    // The input is nearly transparent, yet the answer is opaque white: alpha neither affects the
    // choice nor carries over, whereas monochrome below keeps its 7.
    expectColor(CE::mostContrastingBlackOrWhite(QColor(0, 0, 0, 10)), 255, 255, 255);
    expectColor(CE::mostContrastingBlackOrWhite(QColor(33, 150, 243)), 255, 255, 255);
    expectColor(CE::monochrome(QColor(255, 0, 0, 7)), 76, 76, 76, 7);
}

TEST(ColorExtension, FromTextHashesCodeUnits)
{
    expectColor(CE::fromText(QString()), 0, 0, 0);
    // The sum for one letter is its code unit, 65, and the lowest byte lands in green.
    expectColor(CE::fromText(QStringLiteral("A")), 0, 65, 0);
    // "AB" = 65 x 31 + 66 = 2081 = 0x0821: red 0, green 0x21, blue 0x08.
    expectColor(CE::fromText(QStringLiteral("AB")), 0, 0x21, 0x08);
    EXPECT_EQ(CE::fromText(QStringLiteral("KORV briefing")),
        CE::fromText(QStringLiteral("KORV briefing")));
}

TEST(ColorExtension, FromTextWrapsLongTextsWithoutOverflow)
{
    // Expected values worked out independently in exact arithmetic: the sum wraps at 2^64, is
    // read as signed (here negative) and its magnitude taken modulo 2^24.
    expectColor(CE::fromText(QString(200, QChar(0xFFFF)) + QStringLiteral("tail")), 159, 48, 232);
    expectColor(
        CE::fromText(QStringLiteral("KORV - briefing omzetten naar VYR briefing")), 66, 84, 33);
}

TEST(ColorExtension, ToRgbAndBackGivesNearestMultiplesOf255th)
{
    const QColor original = QColor::fromRgbF(0.21f, 0.5f, 0.999f, 0.3f);
    const RGB rgb = CE::toRGB(original);
    // RGB takes alpha first, so 77 is the rounded 0.3 x 255 and not the red channel.
    EXPECT_EQ(rgb, RGB(77, 54, 128, 255)); // 53.55, 127.5, 254.7, 76.5 rounded up
    const QColor back = qv::RgbExtension::toColor(rgb);
    expectColor(back, 54, 128, 255, 77);
    EXPECT_FLOAT_EQ(back.redF(), 54.0f / 255);
}

TEST(ColorExtension, ContrastRatiosFollowTheAccessibilityGuideline)
{
    // Reference values of the guideline's formula.
    const struct
    {
        QColor a, b;
        double ratio;
    } cases[] = {
        { Qt::black, Qt::white, 21.0 },
        { Qt::white, Qt::white, 1.0 },
        { QColor(0x76, 0x76, 0x76), Qt::white, 4.54 },
        { QColor(0x4A, 0x4A, 0x4A), Qt::black, 2.37 },
        { QColor(0xFF, 0xC1, 0x07), Qt::white, 1.63 },
    };

    for (const auto &c : cases) {
        // The reference ratios have two decimals, hence the tolerance of 0.01. Black on white is
        // (1 + 0.05) / (0 + 0.05) = 21.
        EXPECT_NEAR(CE::contrastRatio(c.a, c.b), c.ratio, 0.01) << c.a.name().toStdString();
        // The ratio must not depend on which of the two colours is the text and which the
        // background.
        EXPECT_DOUBLE_EQ(CE::contrastRatio(c.a, c.b), CE::contrastRatio(c.b, c.a));
    }
    EXPECT_DOUBLE_EQ(CE::relativeLuminance(Qt::white), 1.0);
    EXPECT_DOUBLE_EQ(CE::relativeLuminance(QColor(0, 0, 0, 10)), 0.0);
}

TEST(ColorExtension, AlphaAndCompositing)
{
    // The new alpha replaces the old 4; the two are not multiplied.
    expectColor(CE::withAlpha(QColor(1, 2, 3, 4), 0x61), 1, 2, 3, 0x61);
    expectColor(CE::withOpacity(QColor(1, 2, 3), 0.5), 1, 2, 3, 128);
    // Black at 12 % over white, over black: what a faint drawing shows on each page.
    expectColor(CE::over(CE::withOpacity(Qt::black, 0.12), Qt::white), 224, 224, 224);
    expectColor(CE::over(CE::withOpacity(Qt::black, 0.12), Qt::black), 0, 0, 0);
    expectColor(CE::over(QColor(10, 20, 30), Qt::white), 10, 20, 30);
}

TEST(ColorExtension, NearestWithContrastKeepsHueAndMovesLightnessTheLeastNeeded)
{
    // Already readable: unchanged.
    EXPECT_EQ(
        CE::nearestWithContrast(QColor(0, 0x5C, 0xB2), Qt::white, 4.5), QColor(0, 0x5C, 0xB2));

    const struct
    {
        QColor color, background;
        double ratio;
    } cases[] = {
        { QColor(0xFF, 0xC1, 0x07), Qt::white, 4.5 }, // darker amber
        { QColor(0x21, 0x96, 0xF3), QColor(0x4A, 0x4A, 0x4A), 4.5 }, // lighter blue
        { QColor(0x4A, 0x4A, 0x4A), Qt::black, 3.0 }, // lighter grey
    };

    for (const auto &c : cases) {
        const QColor found = CE::nearestWithContrast(c.color, c.background, c.ratio);
        EXPECT_GE(CE::contrastRatio(found, c.background), c.ratio) << found.name().toStdString();
        EXPECT_NEAR(found.hslHueF(), c.color.hslHueF(), 0.01);
        // One step less of change would not reach the ratio.
        const double step = found.lightnessF() > c.color.lightnessF() ? -0.004 : 0.004;
        // Qt reports hue -1 for a grey; 0 can stand in for it because the saturation is 0 as well.
        const QColor less = QColor::fromHslF(std::max(0.0f, c.color.hslHueF()),
            c.color.hslSaturationF(), found.lightnessF() + float(step));
        EXPECT_LT(CE::contrastRatio(less, c.background), c.ratio) << less.name().toStdString();
    }
    // Yellow on red: no lighter yellow reaches 4.5:1, so the nearest is a dark one.
    const QColor impossible =
        CE::nearestWithContrast(QColor(0xFF, 0xEB, 0x3B), QColor(0xF4, 0x43, 0x36), 4.5);
    EXPECT_GE(CE::contrastRatio(impossible, QColor(0xF4, 0x43, 0x36)), 4.5);
    // The low lightness shows that the search turned to the dark side instead of returning the
    // closest failing light yellow.
    EXPECT_LT(impossible.lightnessF(), 0.1);
}

TEST(RgbExtension, ClampsChannelsAndKeepsTheAlphaByte)
{
    // Alpha comes first and keeps its low byte, so 266 becomes 10, while red 300 is clamped to 255
    // and blue 10 passes through. In the next line alpha -1 has the low byte 255.
    expectColor(qv::RgbExtension::toColor(RGB(256 + 10, 300, -5, 10)), 255, 0, 10, 10);
    expectColor(qv::RgbExtension::toColor(RGB(-1, 1, 2, 3)), 1, 2, 3, 255);
}

} // namespace
