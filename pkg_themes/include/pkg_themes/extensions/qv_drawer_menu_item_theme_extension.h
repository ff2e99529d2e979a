#pragma once

#include <pkg_themes/qv_theme_data.h>
#include <pkg_themes/qv_theme_extension.h>

#include <QColor>

#include <optional>

namespace qv {

// The fields of QVDrawerMenuItemThemeExtension; every one is optional and absent unless given.
struct QVDrawerMenuItemThemeExtensionValues
{
    std::optional<QColor> color1 {};
    std::optional<QColor> color2 {};
    std::optional<QColor> color3 {};
    std::optional<QColor> color4 {};

    bool operator==(const QVDrawerMenuItemThemeExtensionValues &) const = default;
};

// Four brand colours of a drawer menu item (kept in the theme, read by no control).
class QVDrawerMenuItemThemeExtension final
    : public QVThemeExtensionOf<QVDrawerMenuItemThemeExtension>,
      public QVDrawerMenuItemThemeExtensionValues
{
public:
    using Values = QVDrawerMenuItemThemeExtensionValues;

    QVDrawerMenuItemThemeExtension() = default;

    explicit QVDrawerMenuItemThemeExtension(const QVDrawerMenuItemThemeExtensionValues &values)
        : QVDrawerMenuItemThemeExtensionValues(values)
    { }

    // A copy with every field that `changes` sets taken from `changes`.
    QVDrawerMenuItemThemeExtension copyWith(
        const QVDrawerMenuItemThemeExtensionValues &changes) const;

    // Field by field between this extension (t = 0) and `other` (t = 1).
    QVDrawerMenuItemThemeExtension lerpWith(
        const QVDrawerMenuItemThemeExtension &other, double t) const;

    bool operator==(const QVDrawerMenuItemThemeExtension &other) const
    {
        return static_cast<const QVDrawerMenuItemThemeExtensionValues &>(*this) == other;
    }
};

} // namespace qv
