#pragma once

#include <pkg_themes/qv_theme_data.h>
#include <pkg_themes/qv_theme_extension.h>

#include <QColor>

#include <optional>

namespace qv {

// The fields of QVFormFieldThemeExtension; every one is optional and absent unless given.
struct QVFormFieldThemeExtensionValues
{
    std::optional<QVEdgeInsets> padding1 {};
    std::optional<QVBoxDecoration> decoration1 {};
    std::optional<QVEdgeInsets> padding2 {};
    std::optional<QVBoxDecoration> decoration2 {};

    bool operator==(const QVFormFieldThemeExtensionValues &) const = default;
};

// Paddings and decorations of form fields (kept in the theme, read by no control).
class QVFormFieldThemeExtension final : public QVThemeExtensionOf<QVFormFieldThemeExtension>,
                                        public QVFormFieldThemeExtensionValues
{
public:
    using Values = QVFormFieldThemeExtensionValues;

    QVFormFieldThemeExtension() = default;

    explicit QVFormFieldThemeExtension(const QVFormFieldThemeExtensionValues &values)
        : QVFormFieldThemeExtensionValues(values)
    { }

    // A copy with every field that `changes` sets taken from `changes`.
    QVFormFieldThemeExtension copyWith(const QVFormFieldThemeExtensionValues &changes) const;

    // Field by field between this extension (t = 0) and `other` (t = 1).
    QVFormFieldThemeExtension lerpWith(const QVFormFieldThemeExtension &other, double t) const;

    bool operator==(const QVFormFieldThemeExtension &other) const
    {
        return static_cast<const QVFormFieldThemeExtensionValues &>(*this) == other;
    }
};

} // namespace qv
