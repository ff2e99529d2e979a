/*
 * Wraps plain numbers and colours into QColor values and shared theme extensions, so that a
 * brand's constructor can list them inline. The colour helpers come first and feed the extension
 * makers, each of which fills a values struct and returns a newly allocated object. Arguments are
 * matched to fields by position, so their order carries the meaning.
 */
#pragma once

#include <pkg_colors/qv_color_extension.h>
#include <pkg_themes/extensions/qv_application_scaffold_theme_extension.h>
#include <pkg_themes/extensions/qv_button_theme_extension.h>
#include <pkg_themes/extensions/qv_campaign_theme_extension.h>
#include <pkg_themes/extensions/qv_customer_storage_used_indicator_theme_extension.h>
#include <pkg_themes/extensions/qv_desktop_theme_extension.h>
#include <pkg_themes/extensions/qv_drawer_menu_item_theme_extension.h>
#include <pkg_themes/extensions/qv_drawer_menu_theme_extension.h>
#include <pkg_themes/extensions/qv_form_field_theme_extension.h>

#include <array>
#include <memory>

// Small makers of the values the brand themes pass to BaseTheme.
namespace qv::brand {

inline QColor rgb(quint32 value)
{
    // fromRgb() ignores the top byte, so the result is opaque; colours with alpha need fromRgba(),
    // as below.
    return QColor::fromRgb(value);
}

inline const QColor kWhite = rgb(0xFFFFFF);
inline const QColor kBlack = rgb(0x000000);
// The alpha byte comes first: 0xDD is 221, and 221 / 255 is about 0.87.
inline const QColor kBlack87 = QColor::fromRgba(0xDD000000);
inline const QColor kTransparent = QColor::fromRgba(0x00000000);

inline QColor darkened(const QColor &color, int amount)
{
    return ColorExtension::darken(color, amount);
}

// The button extension of the brands that bring their own.
inline std::shared_ptr<QVButtonThemeExtension> brandButtons()
{
    return std::make_shared<QVButtonThemeExtension>(QVButtonThemeExtensionValues { .minWidth = 50,
        .minHeight = 37.5,
        .extra = 10,
        .spacing = 5,
        .extraFlag = false,
        .showIcon = false,
        .iconButtonShowIcon = false });
}

// Fewer than nine colours would still compile and leave the remaining ones as invalid default
// QColors.
inline std::shared_ptr<QVCampaignThemeExtension> campaign(const std::array<QColor, 9> &c)
{
    return std::make_shared<QVCampaignThemeExtension>(
        QVCampaignThemeExtensionValues { c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8] });
}

inline std::shared_ptr<QVFormFieldThemeExtension> formField(const QColor &fill)
{
    QVFormFieldThemeExtensionValues values;
    values.padding2 = QVEdgeInsets::symmetric(5, 0);
    QVBoxDecoration box;
    box.color = fill;
    values.decoration2 = box;
    return std::make_shared<QVFormFieldThemeExtension>(values);
}

// E is named by the caller and the colour types are deduced. The colours fill E::Values in
// declaration order, so reordering that struct's fields silently changes the brands.
template <class E, class... Colors> std::shared_ptr<E> colors(Colors... c)
{
    typename E::Values values { c... };
    return std::make_shared<E>(values);
}

} // namespace qv::brand
