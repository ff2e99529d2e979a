#pragma once

#include <pkg_themes/qv_theme_data.h>
#include <pkg_themes/qv_theme_extension.h>

#include <QColor>

#include <optional>

namespace qv {

// The fields of QVDialogThemeExtension; every one is optional and absent unless given.
struct QVDialogThemeExtensionValues
{
    std::optional<QVTextStyle> textStyle {};
    std::optional<QColor> accentColor {};
    std::optional<QColor> backgroundColor {};
    std::optional<QColor> neutralColor {};
    std::optional<QColor> onAccentColor {};
    std::optional<QColor> onBackgroundColor {};
    std::optional<QColor> onNeutralColor {};
    std::optional<QVBoxDecoration> decoration1 {};
    std::optional<QVBoxDecoration> decoration2 {};
    std::optional<QVBoxDecoration> decoration3 {};

    bool operator==(const QVDialogThemeExtensionValues &) const = default;
};

// Colours, text style and decorations of the kit's dialogs (kept in the theme, read by no control).
class QVDialogThemeExtension final : public QVThemeExtensionOf<QVDialogThemeExtension>,
                                     public QVDialogThemeExtensionValues
{
public:
    using Values = QVDialogThemeExtensionValues;

    QVDialogThemeExtension() = default;

    explicit QVDialogThemeExtension(const QVDialogThemeExtensionValues &values)
        : QVDialogThemeExtensionValues(values)
    { }

    // A copy with every field that `changes` sets taken from `changes`.
    QVDialogThemeExtension copyWith(const QVDialogThemeExtensionValues &changes) const;

    // Field by field between this extension (t = 0) and `other` (t = 1).
    QVDialogThemeExtension lerpWith(const QVDialogThemeExtension &other, double t) const;

    bool operator==(const QVDialogThemeExtension &other) const
    {
        return static_cast<const QVDialogThemeExtensionValues &>(*this) == other;
    }
};

} // namespace qv
