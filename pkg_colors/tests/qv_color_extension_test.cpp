#include <pkg_colors/qv_color_extension.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using qv::RGB;
namespace CE = qv::ColorExtension;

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
    const QColor halfAlpha = CE::darken(QColor::fromRgbF(1, 1, 1, 0.5), 100);
    expectColor(halfAlpha, 216, 216, 216, 128);
    EXPECT_EQ(halfAlpha.spec(), QColor::Rgb);
}

TEST(ColorExtension, MonochromeAndMostContrasting)
{
    expectColor(CE::mostContrastingBlackOrWhite(QColor(255, 255, 255)), 0, 0, 0);
    expectColor(CE::mostContrastingBlackOrWhite(QColor(0, 0, 0, 10)), 255, 255, 255);
    expectColor(CE::mostContrastingBlackOrWhite(QColor(33, 150, 243)), 255, 255, 255);
    expectColor(CE::monochrome(QColor(255, 0, 0, 7)), 76, 76, 76, 7);
}

TEST(ColorExtension, FromTextHashesCodeUnits)
{
    expectColor(CE::fromText(QString()), 0, 0, 0);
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
    EXPECT_EQ(rgb, RGB(77, 54, 128, 255)); // 53.55, 127.5, 254.7, 76.5 rounded up
    const QColor back = qv::RgbExtension::toColor(rgb);
    expectColor(back, 54, 128, 255, 77);
    EXPECT_FLOAT_EQ(back.redF(), 54.0f / 255);
}

TEST(RgbExtension, ClampsChannelsAndKeepsTheAlphaByte)
{
    expectColor(qv::RgbExtension::toColor(RGB(256 + 10, 300, -5, 10)), 255, 0, 10, 10);
    expectColor(qv::RgbExtension::toColor(RGB(-1, 1, 2, 3)), 1, 2, 3, 255);
}

} // namespace
