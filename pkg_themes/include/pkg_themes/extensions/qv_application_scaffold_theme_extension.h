#pragma once

#include <pkg_themes/qv_theme_data.h>
#include <pkg_themes/qv_theme_extension.h>

#include <QColor>

#include <optional>

namespace qv {

// The fields of QVApplicationScaffoldThemeExtension; every one is optional and absent unless given.
struct QVApplicationScaffoldThemeExtensionValues
{
    std::optional<QColor> color1 {};
    std::optional<QColor> color2 {};

    bool operator==(const QVApplicationScaffoldThemeExtensionValues &) const = default;
};

// Two brand colours of the application scaffold (kept in the theme, read by no control).
class QVApplicationScaffoldThemeExtension final
    : public QVThemeExtensionOf<QVApplicationScaffoldThemeExtension>,
      public QVApplicationScaffoldThemeExtensionValues
{
public:
    using Values = QVApplicationScaffoldThemeExtensionValues;

    QVApplicationScaffoldThemeExtension() = default;

    explicit QVApplicationScaffoldThemeExtension(
        const QVApplicationScaffoldThemeExtensionValues &values)
        : QVApplicationScaffoldThemeExtensionValues(values)
    { }

    // A copy with every field that `changes` sets taken from `changes`.
    QVApplicationScaffoldThemeExtension copyWith(
        const QVApplicationScaffoldThemeExtensionValues &changes) const;

    // Field by field between this extension (t = 0) and `other` (t = 1).
    QVApplicationScaffoldThemeExtension lerpWith(
        const QVApplicationScaffoldThemeExtension &other, double t) const;

    bool operator==(const QVApplicationScaffoldThemeExtension &other) const
    {
        return static_cast<const QVApplicationScaffoldThemeExtensionValues &>(*this) == other;
    }
};

} // namespace qv
