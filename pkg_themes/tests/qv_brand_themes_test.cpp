/*
 * Checks the finished light and dark data of the themes against literal colour values. Tables
 * drive the tests that hold for several brands: each row names a theme, themeInstance() fetches
 * it, and SCOPED_TRACE puts its name into a failure. Single brands cover the details that the
 * tables leave out, mainly QuarnVelmstad for BaseTheme's defaults and KORV, Grindel and
 * QuarnMediaManager for their own extensions. The last two tests cover ThemeDefault and the
 * QVThemeModel that lists the themes. The tests only read the shared theme objects, so their order
 * doesn't matter.
 */
#include <pkg_themes/extensions/qv_application_scaffold_theme_extension.h>
#include <pkg_themes/extensions/qv_button_theme_extension.h>
#include <pkg_themes/extensions/qv_campaign_theme_extension.h>
#include <pkg_themes/extensions/qv_customer_storage_used_indicator_theme_extension.h>
#include <pkg_themes/extensions/qv_desktop_theme_extension.h>
#include <pkg_themes/extensions/qv_dialog_theme_extension.h>
#include <pkg_themes/extensions/qv_drawer_menu_item_theme_extension.h>
#include <pkg_themes/extensions/qv_drawer_menu_theme_extension.h>
#include <pkg_themes/extensions/qv_form_field_theme_extension.h>
#include <pkg_themes/qv_theme_data_extension.h>
#include <pkg_themes/qv_theme_model.h>
#include <pkg_themes/themes/qv_brand_themes.h>

#include <gtest/gtest.h>

namespace {

using namespace qv;

// fromRgb ignores the top byte and makes the colour opaque, so 0x005CB2 is a solid blue, not a
// transparent one. An expected colour with its own alpha needs QColor::fromRgba, as 0xDD000000
// does below.
QColor hex(quint32 rgb)
{
    return QColor::fromRgb(rgb);
}

// Comparing #AARRGGBB text takes alpha into account but drops QColor's finer 16-bit channels and
// its colour-spec tag, which operator== would compare, so a computed colour can match a hex value.
QString name(const QColor &c)
{
    return c.name(QColor::HexArgb).toUpper();
}

#define EXPECT_COLOR(actual, expected) EXPECT_EQ(name(actual), name(expected))

// The brand colours each theme builds its light theme data from, and its app bar in both
// brightnesses. White #FFFFFF, black #000000; the dark app-bar backgrounds of the brands without
// an app-bar colour are their primary's grey.
struct BrandRow
{
    QVTheme theme;
    // Rows put the accent last, while the BaseTheme constructor takes it first: KORV passes
    // 0xED2E1C before 0xE4007A, and its row ends this group with 0xED2E1C.
    quint32 primary, secondary, tertiary, accent;
    // In KORV's row the dark foreground is the contrast of onAppBar's grey: 0xE4007A gives 68.2 +
    // 0 + 13.9 = 82, a dark grey, so white is expected.
    quint32 appBarLight, onAppBarLight, appBarDark, onAppBarDark;
};

// Worked example for Pralo's dark bar: 0.299 x 176 + 0.587 x 24 + 0.114 x 66 = 74.2, cut to 74 =
// 0x4A. Tumbra's 0xD8D8D8 is no such grey; it is white darkened by 100 in ThemeTumbra::from.
// ThemeDefault has no row because it is built from a seed and has a test of its own.
const BrandRow kBrands[] = {
    { QVTheme::Tumbra, 0x1E358C, 0x001489, 0xBEDCF9, 0xED2E1C, 0xFFFFFF, 0x1E358C, 0xD8D8D8,
        0x000000 },
    { QVTheme::KORV, 0xE4007A, 0xF7F7F7, 0xFADCEC, 0xED2E1C, 0xFFFFFF, 0xE4007A, 0xFFFFFF,
        0xFFFFFF },
    { QVTheme::Pralo, 0xB01842, 0x00ADF0, 0xBEDCF9, 0xB01842, 0xB01842, 0xFFFFFF, 0x4A4A4A,
        0xFFFFFF },
    { QVTheme::QuarnVelmstad, 0x005CB2, 0x00ADF0, 0xCCF1FF, 0xED2E1C, 0x005CB2, 0xFFFFFF, 0x4A4A4A,
        0xFFFFFF },
    { QVTheme::QuarnMediaManager, 0x005CB2, 0x00ADF0, 0xCCF1FF, 0xED2E1C, 0x005CB2, 0xFFFFFF,
        0x005CB2, 0x000000 },
    { QVTheme::Grindel, 0x1A255E, 0xE9E9ED, 0x7171B4, 0xD82331, 0xF7F7F7, 0x1A255E, 0xD8D8D8,
        0x000000 },
    { QVTheme::Tandrel, 0x3949AB, 0x00ADF0, 0xBEDCF9, 0xED2E1C, 0x3949AB, 0xFFFFFF, 0x4F4F4F,
        0xFFFFFF },
};

TEST(BrandThemes, LightThemeDataCarriesTheBrandColoursAndAppBar)
{
    for (const BrandRow &row : kBrands) {
        SCOPED_TRACE(toString(row.theme).toStdString());
        const ITheme &theme = themeInstance(row.theme);
        const QVThemeData &light = *theme.light();
        EXPECT_COLOR(light.colorScheme.primary, hex(row.primary));
        EXPECT_COLOR(light.primaryColor, hex(row.primary));
        EXPECT_COLOR(light.colorScheme.secondary, hex(row.secondary));
        EXPECT_COLOR(light.colorScheme.inversePrimary, hex(row.secondary));
        EXPECT_COLOR(light.colorScheme.tertiary, hex(row.tertiary));
        EXPECT_COLOR(*light.floatingActionButtonTheme.backgroundColor, hex(row.accent));
        EXPECT_COLOR(*light.tabBarTheme.indicatorColor, hex(row.accent));
        EXPECT_COLOR(light.appBarBackgroundColor(), hex(row.appBarLight));
        EXPECT_COLOR(light.appBarForegroundColor(), hex(row.onAppBarLight));

        const QVThemeData &dark = *theme.dark();
        EXPECT_COLOR(dark.appBarBackgroundColor(), hex(row.appBarDark));
        EXPECT_COLOR(dark.appBarForegroundColor(), hex(row.onAppBarDark));
    }
}

TEST(BrandThemes, DarkThemeDataShowsTheBrandInGreys)
{
    // The greys are each colour's luminance (0.299 R + 0.587 G + 0.114 B, cut to a whole number);
    // the rest of the scheme is black and white.
    struct Row
    {
        QVTheme theme;
        // The highlight is the grey of QuarnVelmstad's light highlight #CFD8DC: 61.9 + 126.8 +
        // 25.1 = 213.8, cut to 213 = 0xD5; rounding would give 0xD6.
        quint32 primary, secondary, tertiary, accent, highlight;
    };

    const Row rows[] = {
        { QVTheme::QuarnVelmstad, 0x4A4A4A, 0x808080, 0xE7E7E7, 0x656565, 0xD5D5D5 },
        { QVTheme::KORV, 0x525252, 0xF7F7F7, 0xE6E6E6, 0x656565, 0xD5D5D5 },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(toString(row.theme).toStdString());
        const QVThemeData &dark = *themeInstance(row.theme).dark();
        EXPECT_COLOR(dark.colorScheme.primary, hex(row.primary));
        EXPECT_COLOR(dark.colorScheme.secondary, hex(row.secondary));
        EXPECT_COLOR(dark.colorScheme.tertiary, hex(row.tertiary));
        EXPECT_COLOR(*dark.floatingActionButtonTheme.backgroundColor, hex(row.accent));
        EXPECT_COLOR(dark.highlightColor, hex(row.highlight));
        for (const QColor &black : { dark.scaffoldBackgroundColor, dark.canvasColor, dark.cardColor,
                 dark.colorScheme.surface, dark.colorScheme.primaryContainer,
                 dark.colorScheme.secondaryContainer }) {
            EXPECT_COLOR(black, hex(0x000000));
        }
        EXPECT_COLOR(dark.colorScheme.onPrimaryContainer, hex(0xFFFFFF));
        EXPECT_COLOR(dark.colorScheme.onSecondaryContainer, hex(0xFFFFFF));
        EXPECT_FALSE(QVThemeDataExtension::isLight(dark));
    }
}

// QuarnVelmstad passes no options, so these values are what BaseTheme itself supplies around the
// four brand colours; a change here may reach other brands as well.
TEST(BrandThemes, QuarnVelmstadLightSchemeAsTheApplicationShowsIt)
{
    const QVThemeData &d = *ThemeQuarnVelmstad::instance().light();
    const QVColorScheme &s = d.colorScheme;
    EXPECT_COLOR(s.onPrimary, hex(0xFFFFFF));
    EXPECT_COLOR(s.onSecondary, hex(0xFFFFFF));
    EXPECT_COLOR(s.onTertiary, hex(0x000000));
    EXPECT_COLOR(s.tertiaryContainer, hex(0xCFCFCF));
    EXPECT_COLOR(s.onTertiaryContainer, hex(0x000000));
    for (const QColor &white : { s.surface, s.surfaceTint, s.surfaceContainer, s.primaryContainer,
             s.secondaryContainer, d.scaffoldBackgroundColor, d.canvasColor, d.cardColor }) {
        EXPECT_COLOR(white, hex(0xFFFFFF));
    }
    EXPECT_COLOR(d.highlightColor, hex(0xCFD8DC));
    EXPECT_COLOR(d.disabledColor, hex(0xDCDCDC));
    EXPECT_COLOR(*d.appBarTheme.iconColor, hex(0xFFFFFF));
    EXPECT_EQ(d.appBarTheme.toolbarHeight, 56);
    EXPECT_EQ(d.appBarTheme.centerTitle, false);
    // The divider is the background darkened by 200; the tab labels contrast with it.
    EXPECT_COLOR(*d.dividerTheme.color, hex(0xB1B1B1));
    EXPECT_COLOR(*d.tabBarTheme.labelColor, hex(0x000000));
    EXPECT_COLOR(*d.tabBarTheme.unselectedLabelColor, hex(0x7F7F7F));
    EXPECT_COLOR(*d.iconTheme.color, hex(0x005CB2));
    EXPECT_COLOR(*d.snackBarTheme.backgroundColor, hex(0x005CB2));
    EXPECT_EQ(d.snackBarTheme.contentTextStyle->fontSize, 12);
    EXPECT_COLOR(*d.dialogTheme.backgroundColor, hex(0xFFFFFF));
    // In dark the dialog takes the primary's grey: 0.587 x 92 + 0.114 x 178 = 74.3, cut to 74 =
    // 0x4A.
    EXPECT_COLOR(
        *ThemeQuarnVelmstad::instance().dark()->dialogTheme.backgroundColor, hex(0x4A4A4A));
}

TEST(BrandThemes, TextStylesTakeTheirSizesFromTheBase)
{
    const QVThemeData &d = *ThemeQuarnVelmstad::instance().light();
    const QVThemeData base = QVThemeData::standard(QVBrightness::light);
    EXPECT_EQ(d.textTheme.bodyLarge.fontSize, 16);
    EXPECT_EQ(d.textTheme.bodyMedium.fontSize, 14);
    EXPECT_EQ(d.textTheme.bodySmall.fontSize, 12);
    // Large, medium, small; the pointers in made repeat this order for both text themes, so i % 3
    // picks the size: index 4, the primary medium title, expects 14.
    const double titles[] = { 18, 14, 12 };
    const QVTextStyle *made[] = { &d.textTheme.titleLarge, &d.textTheme.titleMedium,
        &d.textTheme.titleSmall, &d.primaryTextTheme.titleLarge, &d.primaryTextTheme.titleMedium,
        &d.primaryTextTheme.titleSmall };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(made[i]->fontSize, titles[i % 3]);
        EXPECT_EQ(made[i]->fontWeight, 500);
        // Every title, the primary ones too, has the ordinary large title's colour.
        EXPECT_EQ(made[i]->color, base.textTheme.titleLarge.color);
    }
    // Body text differs from the titles here: it keeps the primary text theme's own colour.
    EXPECT_EQ(d.primaryTextTheme.bodyLarge.color, base.primaryTextTheme.bodyLarge.color);
}

TEST(BrandThemes, ButtonExtensionIsTheBrandsOwnOrTheDefault)
{
    struct Row
    {
        QVTheme theme;
        double minHeight;
        // Unset and false are different expectations: brands with the default buttons must leave
        // the three flags empty, while brandButtons() sets them to false.
        std::optional<bool> flags;
        // True for brands such as KORV that pass withDefaultButtonShapes, which leaves the three
        // shape fields unset.
        bool withDefaultShapes;
    };

    const Row rows[] = {
        { QVTheme::Tumbra, 50, std::nullopt, false },
        { QVTheme::KORV, 37.5, false, true },
        { QVTheme::Pralo, 50, std::nullopt, false },
        { QVTheme::QuarnVelmstad, 50, std::nullopt, false },
        { QVTheme::QuarnMediaManager, 37.5, false, true },
        { QVTheme::Grindel, 37.5, false, true },
        { QVTheme::Tandrel, 50, std::nullopt, false },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(toString(row.theme).toStdString());
        for (const auto &data :
            { themeInstance(row.theme).light(), themeInstance(row.theme).dark() }) {
            const auto buttons = data->extension<QVButtonThemeExtension>();
            // ASSERT ends the whole test on a missing extension, because the lines below would
            // dereference a null pointer; later rows then go unchecked.
            ASSERT_TRUE(buttons);
            EXPECT_EQ(buttons->minWidth, 50);
            EXPECT_EQ(buttons->minHeight, row.minHeight);
            EXPECT_EQ(buttons->extra, 10);
            EXPECT_EQ(buttons->spacing, 5);
            EXPECT_EQ(buttons->extraFlag, row.flags);
            EXPECT_EQ(buttons->showIcon, row.flags);
            EXPECT_EQ(buttons->iconButtonShowIcon, row.flags);
            EXPECT_TRUE(data->extension<QVDialogThemeExtension>());
            // Brand shapes: 5-pixel rounded rectangles, unless the brand keeps the defaults.
            EXPECT_EQ(data->filledButtonTheme->shape.has_value(), !row.withDefaultShapes);
            EXPECT_EQ(data->elevatedButtonTheme->shape.has_value(), !row.withDefaultShapes);
            EXPECT_EQ(data->outlinedButtonTheme->shape.has_value(), !row.withDefaultShapes);
            if (!row.withDefaultShapes) {
                EXPECT_EQ(data->filledButtonTheme->shape->radius, 5);
                // The side is present yet invisible, with width 2 and alpha 0. The outlined
                // button's shape must instead have no side at all.
                EXPECT_EQ(data->filledButtonTheme->shape->side->width, 2);
                EXPECT_EQ(data->filledButtonTheme->shape->side->color.alpha(), 0);
                EXPECT_FALSE(data->outlinedButtonTheme->shape->side);
            }
        }
    }
}

TEST(BrandThemes, DefaultDialogExtensionFollowsTheBrightness)
{
    const auto light = ThemeQuarnVelmstad::instance().light()->extension<QVDialogThemeExtension>();
    EXPECT_COLOR(*light->accentColor, hex(0x00ADF0));
    EXPECT_COLOR(*light->backgroundColor, hex(0xFFFFFF));
    EXPECT_COLOR(*light->neutralColor, hex(0xCFCFCF));
    EXPECT_COLOR(*light->onAccentColor, hex(0xFFFFFF));
    EXPECT_COLOR(*light->onBackgroundColor, hex(0x000000));
    EXPECT_COLOR(*light->onNeutralColor, hex(0x000000));
    EXPECT_FALSE(light->textStyle);
    EXPECT_FALSE(light->decoration1);

    const auto dark = ThemeQuarnVelmstad::instance().dark()->extension<QVDialogThemeExtension>();
    // Light takes the accent from the secondary colour, but dark takes the primary's grey; the
    // secondary's would be 101.6 + 27.4 = 128.9, so 0x808080.
    EXPECT_COLOR(*dark->accentColor, hex(0x4A4A4A));
    // This extension's dark background is black, unlike dialogTheme.backgroundColor, which is
    // #4A4A4A for the same theme.
    EXPECT_COLOR(*dark->backgroundColor, hex(0x000000));
    EXPECT_COLOR(*dark->onBackgroundColor, hex(0xFFFFFF));
    // Only a difference from the light value is required; the exact dark colour isn't fixed by
    // this test.
    EXPECT_NE(name(*dark->neutralColor), name(hex(0xCFCFCF)));
}

TEST(BrandThemes, BrandExtensionsPerBrightness)
{
    const QVThemeData &korvLight = *ThemeKORV::instance().light();
    const QVThemeData &korvDark = *ThemeKORV::instance().dark();
    EXPECT_COLOR(
        *korvLight.extension<QVApplicationScaffoldThemeExtension>()->color1, hex(0xF7F7F7));
    EXPECT_COLOR(*korvLight.extension<QVDrawerMenuItemThemeExtension>()->color4, hex(0xE4007A));
    // These two come from darkened(kWhite, 200) and darkened(kWhite, 100). The amount isn't a
    // plain channel offset: 200 takes 255 down to 177, and 100 takes it to 216.
    EXPECT_COLOR(*korvDark.extension<QVDrawerMenuThemeExtension>()->color1, hex(0xB1B1B1));
    EXPECT_COLOR(*korvDark.extension<QVDrawerMenuThemeExtension>()->color2, hex(0xD8D8D8));
    EXPECT_COLOR(*korvLight.extension<QVCampaignThemeExtension>()->color9, hex(0xC0C0C0));
    // kBlack87 is black at alpha 0xDD, 221 of 255 or about 87 percent, hence fromRgba rather than
    // hex().
    EXPECT_COLOR(
        *korvLight.extension<QVDesktopThemeExtension>()->color2, QColor::fromRgba(0xDD000000));
    const auto form = korvLight.extension<QVFormFieldThemeExtension>();
    EXPECT_FALSE(form->padding1);
    EXPECT_FALSE(form->decoration1);
    EXPECT_EQ(*form->padding2, QVEdgeInsets::symmetric(5, 0));
    EXPECT_COLOR(*form->decoration2->color, hex(0xF6F5F5));

    const QVThemeData &grindel = *ThemeGrindel::instance().light();
    EXPECT_COLOR(*grindel.extension<QVDrawerMenuThemeExtension>()->color1, hex(0x1A255E));
    // Unset and transparent are kept apart: the drawer's second colour is absent, while the
    // campaign's first exists with alpha 0.
    EXPECT_FALSE(grindel.extension<QVDrawerMenuThemeExtension>()->color2);
    EXPECT_EQ(grindel.extension<QVCampaignThemeExtension>()->color1->alpha(), 0);
    // A lookup for an extension the theme doesn't have gives an empty result, so callers must test
    // it before use.
    EXPECT_FALSE(grindel.extension<QVFormFieldThemeExtension>());
    EXPECT_COLOR(*grindel.iconTheme.color, hex(0x000000));
    EXPECT_COLOR(*ThemeGrindel::instance().dark()->iconTheme.color, hex(0xC0C0C0));

    const QVThemeData &manager = *ThemeQuarnMediaManager::instance().dark();
    // The list shared by both brightnesses reaches dark data as written: #BEDCF9 isn't turned into
    // a grey as the scheme colours are.
    EXPECT_COLOR(
        *manager.extension<QVCustomerStorageUsedIndicatorThemeExtension>()->color1, hex(0xBEDCF9));
    EXPECT_COLOR(*manager.extension<QVDrawerMenuItemThemeExtension>()->color4, hex(0x00ADF0));

    // The brands without extensions of their own get only the two defaults.
    EXPECT_EQ(ThemeQuarnVelmstad::instance().light()->extensions.size(), 2);
    // The two are QVButtonThemeExtension and QVDialogThemeExtension, which the button test looks
    // up for each of its rows.
    EXPECT_EQ(ThemeTumbra::instance().dark()->extensions.size(), 2);
}

// The kept bar depends on .appBar being set: QuarnVelmstad has the same light bar but sets no
// option, so its dark bar is #4A4A4A.
TEST(BrandThemes, AppBarColourUsedUnchangedInDarkWhileItsForegroundTurnsToContrast)
{
    // QuarnMediaManager: app bar #005CB2, foreground white. In dark the bar keeps #005CB2 and its
    // foreground is the contrast of white's grey: black.
    const QVThemeData &dark = *ThemeQuarnMediaManager::instance().dark();
    EXPECT_COLOR(*dark.appBarTheme.backgroundColor, hex(0x005CB2));
    EXPECT_COLOR(*dark.appBarTheme.foregroundColor, hex(0x000000));
    // KORV gives an app-bar colour but the foreground follows onAppBar, not the contrast of it.
    EXPECT_COLOR(*ThemeKORV::instance().light()->appBarTheme.foregroundColor, hex(0xE4007A));
}

TEST(BrandThemes, TooltipCornersStaySquare)
{
    const QVThemeData &d = *ThemeQuarnVelmstad::instance().light();
    const QVBoxDecoration &tip = *d.tooltipTheme.decoration;
    EXPECT_COLOR(*tip.color, hex(0x009688));
    EXPECT_COLOR(tip.border->color, hex(0xCFD8DC));
    EXPECT_EQ(tip.border->width, 1);
    EXPECT_EQ(*tip.borderRadius, QVBorderRadius::all(0));
    EXPECT_DOUBLE_EQ(d.tooltipTheme.padding->left, 20.0 / 3.0);
    EXPECT_COLOR(*d.tooltipTheme.textStyle->color, hex(0xFFFFFF));
}

TEST(BrandThemes, DefaultThemeIsSeededAndItsDarkDataHasALightScheme)
{
    // isLight() is true even for this theme's dark data, so that call alone can't tell which of
    // the two was asked for; the dark canvas colour can. Hues run from 0 to 1, so the tolerance of
    // 0.01 below is 3.6 degrees.
    const ThemeDefault &theme = ThemeDefault::instance();
    EXPECT_TRUE(QVThemeDataExtension::isLight(*theme.light()));
    EXPECT_TRUE(QVThemeDataExtension::isLight(*theme.dark()));
    EXPECT_TRUE(theme.light()->extensions.isEmpty());
    EXPECT_COLOR(theme.seed(), hex(0x2196F3));
    // The seed's hue shows in the primary colour.
    EXPECT_NEAR(theme.light()->colorScheme.primary.hslHueF(), hex(0x2196F3).hslHueF(), 0.01);
    // Built from the dark standard data all the same: its page background is dark.
    EXPECT_LT(theme.dark()->canvasColor.lightnessF(), 0.5);
}

TEST(QVThemeModel, HandsOutQuarnVelmstadAndListsEveryTheme)
{
    QVThemeModel model;
    EXPECT_EQ(model.currentTheme(), QVTheme::QuarnVelmstad);
    // Pointer equality is meant: the model must hand out the theme's own data, not a copy.
    EXPECT_EQ(model.light(), ThemeQuarnVelmstad::instance().light());
    EXPECT_EQ(model.dark(), ThemeQuarnVelmstad::instance().dark());
    // ASSERT, because the loop below advances and dereferences the iterator without testing for
    // the end. The eight are the seven brands of kBrands and ThemeDefault.
    ASSERT_EQ(model.themes().size(), 8u);
    auto it = model.themes().begin();
    for (QVTheme theme : allThemes()) {
        EXPECT_EQ(it->first, theme);
        EXPECT_EQ(it->second.light, themeInstance(theme).light());
        ++it;
    }
    EXPECT_EQ(toString(QVTheme::QuarnMediaManager), QStringLiteral("QVTheme.QuarnMediaManager"));
}

} // namespace
