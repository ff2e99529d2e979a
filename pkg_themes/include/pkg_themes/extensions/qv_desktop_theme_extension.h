#pragma once

#include <pkg_themes/qv_theme_extension.h>

#include <QColor>

#include <optional>

namespace qv {

// Changes for QVDesktopThemeExtension::copyWith(); a set field replaces the extension's.
struct QVDesktopThemeChanges
{
    std::optional<double> size {};
    std::optional<QColor> color1 {};
    std::optional<QColor> color2 {};
};

// The size and two brand colours of the desktop (kept in the theme, read by no control). Its
// size is required and never absent.
class QVDesktopThemeExtension final : public QVThemeExtensionOf<QVDesktopThemeExtension>
{
public:
    explicit QVDesktopThemeExtension(
        double size_, std::optional<QColor> color1_ = {}, std::optional<QColor> color2_ = {})
        : size(size_)
        , color1(std::move(color1_))
        , color2(std::move(color2_))
    { }

    double size;
    std::optional<QColor> color1;
    std::optional<QColor> color2;

    QVDesktopThemeExtension copyWith(const QVDesktopThemeChanges &changes) const;

    // Field by field between this extension (t = 0) and `other` (t = 1); size stays a number.
    QVDesktopThemeExtension lerpWith(const QVDesktopThemeExtension &other, double t) const;

    bool operator==(const QVDesktopThemeExtension &other) const
    {
        return size == other.size && color1 == other.color1 && color2 == other.color2;
    }
};

} // namespace qv
