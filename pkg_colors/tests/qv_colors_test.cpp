/*
 * Pins down how colours are read from text, compared and converted between hex, RGB and HSL.
 * Single cases are checked against hand-written channel values, while the colour tables and a grid
 * over the RGB cube are converted to HSL and back and must return unchanged. Equality covers alpha
 * too, so the round trips start from opaque colours: the HSL conversions, darken and lighten are
 * expected to give alpha 255 whatever alpha goes in.
 */
#include <pkg_colors/qv_colors.h>
#include <pkg_core/qv_logger.h>
#include <test_support/qv_log_capture.h>
#include <test_support/qv_qstring_printer.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

namespace {

using qv::HSL;
using qv::RGB;

// Reads the clamped accessors, so a stored channel outside 0..255 shows up here as 0 or 255.
// EXPECT rather than ASSERT lets one run report every wrong channel.
void expectRgb(const RGB &rgb, qint64 alpha, int red, int green, int blue)
{
    EXPECT_EQ(rgb.alpha(), alpha);
    EXPECT_EQ(rgb.red(), red);
    EXPECT_EQ(rgb.green(), green);
    EXPECT_EQ(rgb.blue(), blue);
}

QString hexOf(const RGB &rgb)
{
    // Two digits with zero padding keep the channels in place: 204, 6, 5 gives "CC0605", where
    // unpadded digits would give "CC65".
    return QStringLiteral("%1%2%3")
        .arg(rgb.red(), 2, 16, QLatin1Char('0'))
        .arg(rgb.green(), 2, 16, QLatin1Char('0'))
        .arg(rgb.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

TEST(RGBFromString, ParsesNamesHexRgbAndTransparent)
{
    struct Case
    {
        const char *text;
        qint64 alpha;
        int red, green, blue;
    };

    // Percentages are taken of 255 and rounded, halves upwards: 50% is 127.5 and gives 128, 10% is
    // 25.5 and gives 26. Colour names are case-sensitive, unlike "transparent", which is why
    // "AliceBlue" and "aliceblue" differ.
    const Case cases[] = {
        { "rgb(255, 0, 0)", 255, 255, 0, 0 }, { "#FF0000", 255, 255, 0, 0 },
        { "FF0000", 255, 255, 0, 0 }, { "red1", 255, 255, 0, 0 },
        { "#red1", 255, 255, 0, 0 }, // a leading "#" is dropped before the name look-up
        { "Transparent", 0, 0, 0, 0 }, { "TRANSPARENT", 0, 0, 0, 0 }, { "", 255, 0, 0, 0 },
        { "rgb(50%, 100%, 0%)", 255, 128, 255, 0 }, { "rgb(90%,10%,1%)", 255, 230, 26, 3 },
        { "rgb( 12 , x, 7)", 255, 12, 0, 7 },
        { "rgb(1, 2)", 255, 1, 2, 0 }, // a missing part gives 0
        { "1,2,3,4", 255, 1, 2, 3 }, // further parts are ignored
        { "hsl(10, 20, 30) and more", 255, 10, 20, 30 }, { "AliceBlue", 255, 0xF0, 0xF8, 0xFF },
        { "RAL 3020", 255, 0xCC, 0x06, 0x05 }, { "P 1-1 U", 255, 252, 250, 241 },
        { "P 1-1 C", 255, 248, 247, 242 }, { "100 U", 255, 0xFE, 0xF3, 0x80 },
        { "aliceblue", 255, 0xCE, 0,
            0 }, // not a name: hex of its last six, "BL" and "UE" unreadable
        { "#80FF0000", 255, 255, 0, 0 }, { "null", 255, 0, 0, 0 }, { "FFF", 255, 255, 15, 0 },
        { "rgb(inf%, -inf%, nan%)", 255, 255, 0, 0 }, // saturated, never undefined
    };
    for (const Case &c : cases) {
        // A failure is reported at a line inside expectRgb, the same for every case, so the trace
        // adds the text that was being parsed.
        SCOPED_TRACE(c.text);
        expectRgb(RGB::fromString(QLatin1String(c.text)), c.alpha, c.red, c.green, c.blue);
    }
}

TEST(RGBFromString, StoresChannelsUnclampedAndReadsThemClamped)
{
    const RGB rgb = RGB::fromString(QStringLiteral("rgb(300, -5, 10)"));
    EXPECT_EQ(rgb.rawRed(), 300);
    EXPECT_EQ(rgb.rawGreen(), -5);
    EXPECT_EQ(rgb.rawBlue(), 10);
    EXPECT_EQ(rgb.toValues(), QStringLiteral("255, 0, 10"));
    EXPECT_EQ(rgb.toString(), QStringLiteral("RGB(255, 0, 10)"));
    EXPECT_EQ(rgb, RGB(255, 255, 0, 10));
    // Equal colours must hash equally or hashed containers would miss them, so the hash has to use
    // the clamped channels just as == does.
    EXPECT_EQ(qHash(rgb), qHash(RGB(255, 255, 0, 10)));
    EXPECT_FALSE(rgb == RGB(254, 255, 0, 10));
}

TEST(RGB, ComparesClampedChannelsThenAlpha)
{
    // Red decides before the larger green and blue of the other colour are looked at; alpha counts
    // only when all three channels tie.
    EXPECT_EQ(RGB(255, 1, 0, 0).compareTo(RGB(255, 0, 9, 9)), 1);
    EXPECT_EQ(RGB(255, 0, 1, 0).compareTo(RGB(255, 0, 2, 0)), -1);
    EXPECT_EQ(RGB(255, 0, 0, 3).compareTo(RGB(255, 0, 0, 2)), 1);
    EXPECT_EQ(RGB(1, 0, 0, 0).compareTo(RGB(2, 0, 0, 0)), -1);
    EXPECT_EQ(RGB(255, 300, 0, 0).compareTo(RGB(255, 255, 0, 0)), 0);
}

TEST(RGB, MonochromeAndMostContrasting)
{
    // Pure red gives 76, about 0.3 of 255, so the channels are weighted; a plain average would
    // give 85. Alpha is kept here, whereas the contrasting colour below is opaque even for alpha
    // 0.
    expectRgb(RGB(7, 255, 0, 0).monochrome(), 7, 76, 76, 76);
    // Greys 160 and 161 sit on either side of the switch from white to black.
    expectRgb(RGB(255, 160, 160, 160).mostContrastingBlackOrWhite(), 255, 255, 255, 255);
    expectRgb(RGB(255, 161, 161, 161).mostContrastingBlackOrWhite(), 255, 0, 0, 0);
    expectRgb(RGB(0, 33, 150, 243).mostContrastingBlackOrWhite(), 255, 255, 255, 255);
}

TEST(HEX2RGB, ReadsPairsAndLogsInvalidLength)
{
    const qv::test::LogCapture log(qv::QVLevel::All);

    expectRgb(qv::HEX2RGB(QStringLiteral("#80FF0000")), 255, 255, 0, 0);
    EXPECT_TRUE(log.records().isEmpty());
    expectRgb(qv::HEX2RGB(QStringLiteral("#12345")), 255, 0x12, 0x34, 5);
    expectRgb(qv::HEX2RGB(QStringLiteral("zz10")), 255, 0, 0x10, 0);

    const auto records = log.records();
    // ASSERT stops the test here when the count is wrong, since the lines below index the first
    // record. The two records come from "#12345" and "zz10"; the eight-digit text logs nothing.
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].level, qv::QVLevel::Info);
    EXPECT_EQ(records[0].loggerName, QStringLiteral("Colors"));
    EXPECT_EQ(records[0].message, QStringLiteral("colors Invalid hex color #12345"));
}

TEST(ShortHex, KeepsTheLastSixDigitsAfterTheHash)
{
    EXPECT_EQ(qv::shortHex(QStringLiteral("TransParent")), QStringLiteral("transparent"));
    EXPECT_EQ(qv::shortHex(QStringLiteral("#80ff0000")), QStringLiteral("FF0000"));
    // Only the first "#" cuts the text; the remaining five characters are fewer than six and stay
    // whole.
    EXPECT_EQ(qv::shortHex(QStringLiteral("x#y#abc")), QStringLiteral("Y#ABC"));
    EXPECT_EQ(qv::shortHex(QStringLiteral("abc")), QStringLiteral("ABC"));
}

TEST(RGB2HSL, ConvertsKnownColours)
{
    EXPECT_EQ(qv::RGB2HSL(RGB(255, 255, 0, 0)), HSL(255, 0, 1, 0.5));
    // In a grey the largest and smallest channel are equal, so the usual hue and saturation
    // formulas would divide by zero; both must come out as 0.
    const HSL grey = qv::RGB2HSL(RGB(3, 128, 128, 128));
    EXPECT_EQ(grey.hue(), 0);
    EXPECT_EQ(grey.saturation(), 0);
    EXPECT_EQ(grey.alpha(), 255);
    EXPECT_EQ(qv::RGB2HSL(RGB(255, 0, 0, 255)).hue(), 240);
    // Red is the largest channel, so the hue is 60 * (0 - 255) / 255 = -60, and the full turn
    // makes it 300.
    EXPECT_EQ(qv::RGB2HSL(RGB(255, 255, 0, 255)).hue(), 300); // g below b adds a full turn
}

TEST(HSL2RGB, ConvertsAndWrapsHue)
{
    expectRgb(qv::HSL2RGB(HSL(0, 120, 1, 0.5)), 255, 0, 255, 0);
    EXPECT_EQ(qv::HSL2RGB(HSL(255, 360, 0.8, 0.4)), qv::HSL2RGB(HSL(255, 0, 0.8, 0.4)));
    EXPECT_EQ(qv::HSL2RGB(HSL(255, -30, 0.8, 0.4)), qv::HSL2RGB(HSL(255, 330, 0.8, 0.4)));
    // Saturation and lightness are clamped to 0..1; a NaN gives no undefined value.
    EXPECT_EQ(qv::HSL2RGB(HSL(255, 10, 7, 2)), RGB(255, 255, 255, 255));
    EXPECT_EQ(qv::HSL2RGB(HSL(255, std::nan(""), 0.5, 0.5)).alpha(), 255);
}

TEST(ColorConversions, HexRgbAndHslRoundTripForEveryTableEntry)
{
    for (const qv::ColorTable *table : qv::aCOLORS()) {
        for (const qv::ColorEntry &entry : table->colors()) {
            const RGB rgb = qv::HEX2RGB(entry.hex());
            // Holds only if the table stores six upper-case digits without "#", the form hexOf
            // builds.
            ASSERT_EQ(hexOf(rgb), entry.hex());
            const HSL hsl = qv::RGB2HSL(rgb);
            ASSERT_EQ(qv::HSL2RGB(hsl), rgb) << entry.name().toStdString();
            ASSERT_EQ(qv::darken(rgb, 0), rgb);
        }
    }
}

TEST(ColorConversions, RgbHslRoundTripOverTheCube)
{
    // Steps of 5, 3 and 7 give 52 * 86 * 37 = 165,464 colours instead of 16.7 million. Red and
    // green reach 255; blue ends at 252.
    for (int r = 0; r < 256; r += 5) {
        for (int g = 0; g < 256; g += 3) {
            for (int b = 0; b < 256; b += 7) {
                const RGB rgb(255, r, g, b);
                ASSERT_EQ(qv::HSL2RGB(qv::RGB2HSL(rgb)), rgb) << r << "," << g << "," << b;
            }
        }
    }
}

TEST(DarkenLighten, MoveLightnessAndForceOpaque)
{
    EXPECT_EQ(qv::darken(RGB(255, 255, 255, 255), 255), RGB(255, 0, 0, 0));
    EXPECT_EQ(qv::lighten(RGB(255, 0, 0, 0), 255), RGB(255, 255, 255, 255));
    expectRgb(qv::darken(RGB(100, 10, 200, 30), 0), 255, 10, 200, 30);
    // The amount is on the 0..255 scale: lightness 1 - 39/255 is about 0.847, which gives 216 in
    // each channel.
    expectRgb(qv::darken(RGB(255, 255, 255, 255), 39), 255, 216, 216, 216);
    expectRgb(qv::lighten(RGB(255, 0, 0, 0), 29), 255, 29, 29, 29);
    // Beyond the range the lightness is clamped.
    EXPECT_EQ(qv::darken(RGB(255, 10, 20, 30), 9999), RGB(255, 0, 0, 0));
}

TEST(HSL, PrintsShortestRealsAndCompares)
{
    EXPECT_EQ(HSL(255, 0, 1, 0.5).toString(), QStringLiteral("HSL(0.0, 1.0, 0.5)"));
    // Largest channel 200 and smallest 10 give hue 60 * (2 + 20/190), saturation 190/210 and
    // lightness 210/510. The last digits depend on the order of the floating-point steps, so
    // rearranging the formula can break this text.
    EXPECT_EQ(qv::RGB2HSL(RGB(255, 10, 200, 30)).toValues(),
        QStringLiteral("126.3157894736842, 0.9047619047619049, 0.4117647058823529"));
    EXPECT_EQ(HSL(255, 1e21, 1.5e-7, -0.0).toValues(), QStringLiteral("1e+21, 1.5e-7, -0.0"));
    EXPECT_EQ(
        HSL(255, 123456.5, 0.000001, 100).toValues(), QStringLiteral("123456.5, 0.000001, 100.0"));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // compareTo must be a total order: -0.0 sorts below 0.0, and NaN sorts above every number and
    // equals itself. The plain < and == on doubles give neither.
    EXPECT_EQ(HSL(255, -0.0, 0, 0).compareTo(HSL(255, 0.0, 0, 0)), -1);
    EXPECT_EQ(HSL(255, nan, 0, 0).compareTo(HSL(255, 1e300, 0, 0)), 1);
    EXPECT_EQ(HSL(255, nan, 0, 0).compareTo(HSL(255, nan, 0, 0)), 0);
    EXPECT_EQ(HSL(255, 1, 0.5, 0).compareTo(HSL(255, 1, 0.25, 1)), 1);
    EXPECT_EQ(HSL(1, 1, 1, 1).compareTo(HSL(2, 1, 1, 1)), -1);
}

} // namespace
