#pragma once

#include <pkg_themes/qv_theme_data.h>
#include <pkg_themes/qv_theme_extension.h>

#include <QColor>

#include <optional>

namespace qv {

// The fields of QVCampaignThemeExtension; every one is optional and absent unless given.
struct QVCampaignThemeExtensionValues
{
    std::optional<QColor> color1 {};
    std::optional<QColor> color2 {};
    std::optional<QColor> color3 {};
    std::optional<QColor> color4 {};
    std::optional<QColor> color5 {};
    std::optional<QColor> color6 {};
    std::optional<QColor> color7 {};
    std::optional<QColor> color8 {};
    std::optional<QColor> color9 {};

    bool operator==(const QVCampaignThemeExtensionValues &) const = default;
};

// Nine brand colours of campaign screens (kept in the theme, read by no control).
class QVCampaignThemeExtension final : public QVThemeExtensionOf<QVCampaignThemeExtension>,
                                       public QVCampaignThemeExtensionValues
{
public:
    using Values = QVCampaignThemeExtensionValues;

    QVCampaignThemeExtension() = default;

    explicit QVCampaignThemeExtension(const QVCampaignThemeExtensionValues &values)
        : QVCampaignThemeExtensionValues(values)
    { }

    // A copy with every field that `changes` sets taken from `changes`.
    QVCampaignThemeExtension copyWith(const QVCampaignThemeExtensionValues &changes) const;

    // Field by field between this extension (t = 0) and `other` (t = 1).
    QVCampaignThemeExtension lerpWith(const QVCampaignThemeExtension &other, double t) const;

    bool operator==(const QVCampaignThemeExtension &other) const
    {
        return static_cast<const QVCampaignThemeExtensionValues &>(*this) == other;
    }
};

} // namespace qv
