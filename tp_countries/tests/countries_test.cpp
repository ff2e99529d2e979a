/*
 * Pins down the fixed country list and the flag helpers that work from its codes. The list is
 * checked for its size, for upper-case codes without duplicates and for exact positions, because
 * the order is part of what it promises. The flag tests follow a code to its asset path, to
 * whether a picture exists and to the pixels the flag widget paints.
 */
#include <tp_countries/countries.h>
#include <tp_countries/utils.h>

#include <QImage>
#include <QPainter>
#include <QSet>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace qv {
namespace {

int indexOf(const QString &code)
{
    const auto &list = countries::countryList();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].isoCode == code) {
            return static_cast<int>(i);
        }
    }
    // A code that is not listed gives -1, so a missing country fails the position check as a plain
    // mismatch.
    return -1;
}

TEST(Countries, ListsEveryCodeOnceInItsFixedOrder)
{
    const auto &list = countries::countryList();
    // Stops the test on a wrong size, so front() and back() below are not reached with an empty
    // list.
    ASSERT_EQ(list.size(), 256u);
    QSet<QString> seen;
    for (const Country &country : list) {
        EXPECT_EQ(country.isoCode, country.isoCode.toUpper());
        EXPECT_FALSE(seen.contains(country.isoCode)) << country.isoCode.toStdString();
        seen.insert(country.isoCode);
    }
    EXPECT_EQ(list.front().isoCode, "AF");
    EXPECT_EQ(list.back().isoCode, "AX");

    // Positions that an alphabetical order of the codes would not give.
    static const struct
    {
        const char *code;
        int index;
    } rows[] = { { "DZ", 2 }, { "GB-ENG", 66 }, { "IC", 101 }, { "XK", 120 }, { "NL", 158 },
        { "AN", 159 }, { "GB-NIR", 167 }, { "GB-SCT", 199 }, { "GB", 239 }, { "US", 240 },
        { "GB-WLS", 249 } };

    for (const auto &row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(indexOf(QString::fromLatin1(row.code)), row.index);
    }
    EXPECT_EQ(&countries::countryList(), &list);
}

TEST(CountryUtils, NamesTheFlagAssetByTheLowerCaseCode)
{
    EXPECT_EQ(CountryUtils::getFlagImageAssetPath("NL"), "assets/nl.svg");
    EXPECT_EQ(CountryUtils::getFlagImageAssetPath("GB-ENG"), "assets/gb-eng.svg");
    EXPECT_TRUE(CountryUtils::hasFlagImage("NL"));
    EXPECT_TRUE(CountryUtils::hasFlagImage("US"));
    EXPECT_FALSE(CountryUtils::hasFlagImage("DE"));
}

TEST(CountryUtils, DrawsTheDutchFlagStretchedToThirtyByTwenty)
{
    std::unique_ptr<QWidget> flag(CountryUtils::getDefaultFlagImage(Country { "NL" }));
    EXPECT_EQ(flag->size(), QSize(30, 20));
    const QImage image = flag->grab().toImage();
    // Red, white and blue bands from the top edge to the bottom edge.
    const QColor top = image.pixelColor(15, 2);
    // Three equal bands over 20 rows meet near 6.7 and 13.3, so rows 2, 10 and 17 lie clear of the
    // blended edges.
    const QColor middle = image.pixelColor(15, 10);
    const QColor bottom = image.pixelColor(15, 17);
    EXPECT_GT(top.red(), 150);
    EXPECT_LT(top.blue(), 100);
    EXPECT_EQ(middle, QColor(Qt::white));
    EXPECT_GT(bottom.blue(), 100);
    EXPECT_LT(bottom.red(), 100);
    // Stretched: the corners are painted too.
    EXPECT_EQ(image.pixelColor(0, 0), top);
    EXPECT_EQ(image.pixelColor(29, 19).rgb(), bottom.rgb());
}

} // namespace
} // namespace qv
