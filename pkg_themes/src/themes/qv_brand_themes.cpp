#include <pkg_colors/qv_color_extension.h>
#include <pkg_themes/extensions/qv_application_scaffold_theme_extension.h>
#include <pkg_themes/extensions/qv_button_theme_extension.h>
#include <pkg_themes/extensions/qv_campaign_theme_extension.h>
#include <pkg_themes/extensions/qv_customer_storage_used_indicator_theme_extension.h>
#include <pkg_themes/extensions/qv_desktop_theme_extension.h>
#include <pkg_themes/extensions/qv_drawer_menu_item_theme_extension.h>
#include <pkg_themes/extensions/qv_drawer_menu_theme_extension.h>
#include <pkg_themes/extensions/qv_form_field_theme_extension.h>
#include <pkg_themes/qv_theme_data_extension.h>
#include <pkg_themes/themes/qv_brand_themes.h>

namespace qv {

namespace {

QColor rgb(quint32 value)
{
    return QColor::fromRgb(value);
}

const QColor kWhite = rgb(0xFFFFFF);
const QColor kBlack = rgb(0x000000);
const QColor kBlack87 = QColor::fromRgba(0xDD000000);
const QColor kTransparent = QColor::fromRgba(0x00000000);

QColor darkened(const QColor &color, int amount)
{
    return ColorExtension::darken(color, amount);
}

// The button extension of the brands that bring their own.
std::shared_ptr<QVButtonThemeExtension> brandButtons()
{
    return std::make_shared<QVButtonThemeExtension>(QVButtonThemeExtensionValues { .minWidth = 50,
        .minHeight = 37.5,
        .extra = 10,
        .spacing = 5,
        .extraFlag = false,
        .showIcon = false,
        .iconButtonShowIcon = false });
}

std::shared_ptr<QVCampaignThemeExtension> campaign(const std::array<QColor, 9> &c)
{
    return std::make_shared<QVCampaignThemeExtension>(
        QVCampaignThemeExtensionValues { c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8] });
}

std::shared_ptr<QVFormFieldThemeExtension> formField(const QColor &fill)
{
    QVFormFieldThemeExtensionValues values;
    values.padding2 = QVEdgeInsets::symmetric(5, 0);
    QVBoxDecoration box;
    box.color = fill;
    values.decoration2 = box;
    return std::make_shared<QVFormFieldThemeExtension>(values);
}

template <class E, class... Colors> std::shared_ptr<E> colors(Colors... c)
{
    typename E::Values values { c... };
    return std::make_shared<E>(values);
}

} // namespace

// --- ThemeDefault ------------------------------------------------------------------------------

ThemeDefault::ThemeDefault()
    : m_seed(rgb(0x2196F3))
{
    QVThemeData light = QVThemeData::standard(QVBrightness::light);
    light.colorScheme = QVColorScheme::fromSeed(m_seed, QVBrightness::light);
    m_light = std::make_shared<const QVThemeData>(light);
    // The dark theme data keeps the light seed scheme, as it always has: its scheme is light.
    QVThemeData dark = QVThemeData::standard(QVBrightness::dark);
    dark.colorScheme = QVColorScheme::fromSeed(m_seed, QVBrightness::light);
    m_dark = std::make_shared<const QVThemeData>(dark);
}

const ThemeDefault &ThemeDefault::instance()
{
    static const ThemeDefault theme;
    return theme;
}

// --- brand themes ------------------------------------------------------------------------------

ThemeTumbra::ThemeTumbra()
    : BaseTheme(rgb(0xED2E1C), rgb(0x1E358C), rgb(0x001489), rgb(0xBEDCF9))
{
    build();
}

const ThemeTumbra &ThemeTumbra::instance()
{
    static const ThemeTumbra theme;
    return theme;
}

QVThemeData ThemeTumbra::from(const QVThemeData &base) const
{
    QVThemeData d = BaseTheme::from(base);
    QVAppBarTheme appBar;
    if (QVThemeDataExtension::isLight(base)) {
        appBar.backgroundColor = kWhite;
        appBar.foregroundColor = d.colorScheme.primary;
        appBar.iconColor = d.colorScheme.primary;
    } else {
        appBar.backgroundColor = darkened(kWhite, 100);
        appBar.foregroundColor = ColorExtension::mostContrastingBlackOrWhite(kWhite);
        appBar.iconColor = ColorExtension::mostContrastingBlackOrWhite(kWhite);
    }
    appBar.centerTitle = false;
    d.appBarTheme = appBar;
    return d;
}

ThemeKORV::ThemeKORV()
    : BaseTheme(rgb(0xED2E1C), rgb(0xE4007A), rgb(0xF7F7F7), rgb(0xFADCEC),
        BaseThemeOptions { .appBar = kWhite,
            .onAppBar = rgb(0xE4007A),
            .extensions = { brandButtons(),
                colors<QVCustomerStorageUsedIndicatorThemeExtension>(
                    rgb(0xFADCEC), rgb(0xE4007A), kBlack),
                campaign({ rgb(0xF7F7F7), kWhite, rgb(0xE4007A), kWhite, rgb(0x707070), kWhite,
                    kBlack, kWhite, rgb(0xC0C0C0) }),
                std::make_shared<QVDesktopThemeExtension>(50, rgb(0xF7F7F7), kBlack87),
                formField(rgb(0xF6F5F5)) },
            .extensionsLight = { colors<QVApplicationScaffoldThemeExtension>(
                                     rgb(0xF7F7F7), rgb(0xF0F0F0)),
                colors<QVDrawerMenuThemeExtension>(kWhite, kWhite),
                colors<QVDrawerMenuItemThemeExtension>(kWhite, kBlack, kWhite, rgb(0xE4007A)) },
            .extensionsDark = { colors<QVApplicationScaffoldThemeExtension>(
                                    darkened(rgb(0xF7F7F7), 200), darkened(rgb(0xF0F0F0), 100)),
                colors<QVDrawerMenuThemeExtension>(darkened(kWhite, 200), darkened(kWhite, 100)),
                colors<QVDrawerMenuItemThemeExtension>(
                    darkened(kWhite, 200), kBlack, kWhite, rgb(0xE4007A)) },
            .withDefaultButtonShapes = true })
{
    build();
}

const ThemeKORV &ThemeKORV::instance()
{
    static const ThemeKORV theme;
    return theme;
}

ThemePralo::ThemePralo()
    : BaseTheme(rgb(0xB01842), rgb(0xB01842), rgb(0x00ADF0), rgb(0xBEDCF9))
{
    build();
}

const ThemePralo &ThemePralo::instance()
{
    static const ThemePralo theme;
    return theme;
}

ThemeQuarnVelmstad::ThemeQuarnVelmstad()
    : BaseTheme(rgb(0xED2E1C), rgb(0x005CB2), rgb(0x00ADF0), rgb(0xCCF1FF))
{
    build();
}

const ThemeQuarnVelmstad &ThemeQuarnVelmstad::instance()
{
    static const ThemeQuarnVelmstad theme;
    return theme;
}

ThemeQuarnMediaManager::ThemeQuarnMediaManager()
    : BaseTheme(rgb(0xED2E1C), rgb(0x005CB2), rgb(0x00ADF0), rgb(0xCCF1FF),
        BaseThemeOptions { .appBar = rgb(0x005CB2),
            .onAppBar = kWhite,
            .extensions = { brandButtons(),
                colors<QVCustomerStorageUsedIndicatorThemeExtension>(
                    rgb(0xBEDCF9), rgb(0x005CB2), rgb(0x005CB2)),
                campaign({ rgb(0xF0EFF0), kWhite, rgb(0x005CB2), kWhite, rgb(0x00ADF0), kWhite,
                    rgb(0x005CB2), kWhite, rgb(0xBEDCF9) }),
                std::make_shared<QVDesktopThemeExtension>(50, rgb(0xCCF1FF), kBlack87),
                formField(rgb(0xCCF1FF)) },
            .extensionsLight = { colors<QVApplicationScaffoldThemeExtension>(
                                     rgb(0xF0EFF0), darkened(rgb(0xBEDCF9), 80)),
                colors<QVDrawerMenuThemeExtension>(kWhite, rgb(0xCCF1FF)),
                colors<QVDrawerMenuItemThemeExtension>(
                    kWhite, rgb(0x005CB2), kWhite, rgb(0x00ADF0)) },
            .extensionsDark = { colors<QVApplicationScaffoldThemeExtension>(
                                    darkened(rgb(0xCCF1FF), 200), darkened(rgb(0xBEDCF9), 100)),
                colors<QVDrawerMenuThemeExtension>(darkened(kWhite, 200), darkened(kWhite, 100)),
                colors<QVDrawerMenuItemThemeExtension>(
                    darkened(kWhite, 200), kWhite, kWhite, rgb(0x00ADF0)) },
            .withDefaultButtonShapes = true })
{
    build();
}

const ThemeQuarnMediaManager &ThemeQuarnMediaManager::instance()
{
    static const ThemeQuarnMediaManager theme;
    return theme;
}

ThemeGrindel::ThemeGrindel()
    : BaseTheme(rgb(0xD82331), rgb(0x1A255E), rgb(0xE9E9ED), rgb(0x7171B4),
        BaseThemeOptions { .appBar = kWhite,
            .onAppBar = rgb(0x1A255E),
            .extensions = { brandButtons(),
                colors<QVCustomerStorageUsedIndicatorThemeExtension>(
                    rgb(0xCCC9FF), rgb(0x7171B4), rgb(0x1A255E)),
                campaign({ kTransparent, kTransparent, rgb(0x1A255E), rgb(0xCCC9FF), rgb(0x7171B4),
                    rgb(0xCCC9FF), rgb(0x1A255E), rgb(0xCCC9FF), rgb(0x9E9CE3) }),
                colors<QVDrawerMenuThemeExtension>(rgb(0x1A255E)),
                colors<QVDrawerMenuItemThemeExtension>(
                    rgb(0x1A255E), rgb(0xE9EAEE), rgb(0x9E9CE3), kWhite),
                std::make_shared<QVDesktopThemeExtension>(50, kTransparent, kBlack87) },
            .extensionsLight = { colors<QVApplicationScaffoldThemeExtension>(
                rgb(0xF7F7F7), rgb(0xF0F0F0)) },
            .extensionsDark = { colors<QVApplicationScaffoldThemeExtension>(
                darkened(rgb(0xF7F7F7), 200), darkened(rgb(0xF0F0F0), 100)) },
            .withDefaultButtonShapes = true })
{
    build();
}

const ThemeGrindel &ThemeGrindel::instance()
{
    static const ThemeGrindel theme;
    return theme;
}

QVThemeData ThemeGrindel::from(const QVThemeData &base) const
{
    QVThemeData d = BaseTheme::from(base);
    if (QVThemeDataExtension::isLight(base)) {
        d.iconTheme.color = kBlack;
        d.appBarTheme.backgroundColor = rgb(0xF7F7F7);
    } else {
        d.iconTheme.color = rgb(0xC0C0C0);
        d.appBarTheme.backgroundColor = darkened(kWhite, 100);
        d.appBarTheme.foregroundColor = ColorExtension::mostContrastingBlackOrWhite(kWhite);
        d.appBarTheme.iconColor = ColorExtension::mostContrastingBlackOrWhite(kWhite);
    }
    return d;
}

ThemeTandrel::ThemeTandrel()
    : BaseTheme(rgb(0xED2E1C), rgb(0x3949AB), rgb(0x00ADF0), rgb(0xBEDCF9))
{
    build();
}

const ThemeTandrel &ThemeTandrel::instance()
{
    static const ThemeTandrel theme;
    return theme;
}

const ITheme &themeInstance(QVTheme theme)
{
    switch (theme) {
    case QVTheme::Default:
        return ThemeDefault::instance();
    case QVTheme::Tumbra:
        return ThemeTumbra::instance();
    case QVTheme::KORV:
        return ThemeKORV::instance();
    case QVTheme::Pralo:
        return ThemePralo::instance();
    case QVTheme::QuarnVelmstad:
        return ThemeQuarnVelmstad::instance();
    case QVTheme::QuarnMediaManager:
        return ThemeQuarnMediaManager::instance();
    case QVTheme::Grindel:
        return ThemeGrindel::instance();
    case QVTheme::Tandrel:
        return ThemeTandrel::instance();
    }
    return ThemeQuarnVelmstad::instance();
}

} // namespace qv
