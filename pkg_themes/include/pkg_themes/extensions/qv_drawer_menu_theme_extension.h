#pragma once

#include <pkg_themes/qv_theme_data.h>
#include <pkg_themes/qv_theme_extension.h>

#include <QColor>

#include <optional>

namespace qv {

// The fields of QVDrawerMenuThemeExtension; every one is optional and absent unless given.
struct QVDrawerMenuThemeExtensionValues
{
    std::optional<QColor> color1 {};
    std::optional<QColor> color2 {};

    bool operator==(const QVDrawerMenuThemeExtensionValues &) const = default;
};

// Two brand colours of the drawer menu (kept in the theme, read by no control).
class QVDrawerMenuThemeExtension final : public QVThemeExtensionOf<QVDrawerMenuThemeExtension>,
                                         public QVDrawerMenuThemeExtensionValues
{
public:
    using Values = QVDrawerMenuThemeExtensionValues;

    QVDrawerMenuThemeExtension() = default;

    explicit QVDrawerMenuThemeExtension(const QVDrawerMenuThemeExtensionValues &values)
        : QVDrawerMenuThemeExtensionValues(values)
    { }

    // A copy with every field that `changes` sets taken from `changes`.
    QVDrawerMenuThemeExtension copyWith(const QVDrawerMenuThemeExtensionValues &changes) const;

    // Field by field between this extension (t = 0) and `other` (t = 1).
    QVDrawerMenuThemeExtension lerpWith(const QVDrawerMenuThemeExtension &other, double t) const;

    bool operator==(const QVDrawerMenuThemeExtension &other) const
    {
        return static_cast<const QVDrawerMenuThemeExtensionValues &>(*this) == other;
    }
};

} // namespace qv
