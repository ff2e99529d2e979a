#pragma once

#include <pkg_themes/qv_theme_data.h>
#include <pkg_themes/qv_theme_extension.h>

#include <QColor>

#include <optional>

namespace qv {

// The fields of QVButtonThemeExtension; every one is optional and absent unless given.
struct QVButtonThemeExtensionValues
{
    std::optional<double> minWidth {}; // minimum width of a filled button's content (reader: 0)
    std::optional<double> minHeight {}; // minimum height of a filled button's content (reader: 0)
    std::optional<double> extra {}; // read by nobody
    std::optional<double> spacing {}; // gap between a button's icon and label (reader: 15)
    std::optional<bool> extraFlag {}; // read by nobody
    std::optional<bool>
        showIcon {}; // a filled button shows its icon beside its label (reader: true)
    std::optional<bool>
        iconButtonShowIcon {}; // an icon button shows its icon anyway (reader: true)

    bool operator==(const QVButtonThemeExtensionValues &) const = default;
};

// Sizes and icon flags of the kit's buttons; the one extension that controls read.
class QVButtonThemeExtension final : public QVThemeExtensionOf<QVButtonThemeExtension>,
                                     public QVButtonThemeExtensionValues
{
public:
    using Values = QVButtonThemeExtensionValues;

    QVButtonThemeExtension() = default;

    explicit QVButtonThemeExtension(const QVButtonThemeExtensionValues &values)
        : QVButtonThemeExtensionValues(values)
    { }

    // A copy with every field that `changes` sets taken from `changes`.
    QVButtonThemeExtension copyWith(const QVButtonThemeExtensionValues &changes) const;

    // Field by field between this extension (t = 0) and `other` (t = 1).
    // The three flags are `other`'s for every t.
    QVButtonThemeExtension lerpWith(const QVButtonThemeExtension &other, double t) const;

    bool operator==(const QVButtonThemeExtension &other) const
    {
        return static_cast<const QVButtonThemeExtensionValues &>(*this) == other;
    }
};

} // namespace qv
