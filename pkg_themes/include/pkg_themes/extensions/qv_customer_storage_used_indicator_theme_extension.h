#pragma once

#include <pkg_themes/qv_theme_data.h>
#include <pkg_themes/qv_theme_extension.h>

#include <QColor>

#include <optional>

namespace qv {

// The fields of QVCustomerStorageUsedIndicatorThemeExtension; every one is optional and absent
// unless given.
struct QVCustomerStorageUsedIndicatorThemeExtensionValues
{
    std::optional<QColor> color1 {};
    std::optional<QColor> color2 {};
    std::optional<QColor> color3 {};

    bool operator==(const QVCustomerStorageUsedIndicatorThemeExtensionValues &) const = default;
};

// Three brand colours of the storage-used indicator (kept in the theme, read by no control).
class QVCustomerStorageUsedIndicatorThemeExtension final
    : public QVThemeExtensionOf<QVCustomerStorageUsedIndicatorThemeExtension>,
      public QVCustomerStorageUsedIndicatorThemeExtensionValues
{
public:
    using Values = QVCustomerStorageUsedIndicatorThemeExtensionValues;

    QVCustomerStorageUsedIndicatorThemeExtension() = default;

    explicit QVCustomerStorageUsedIndicatorThemeExtension(
        const QVCustomerStorageUsedIndicatorThemeExtensionValues &values)
        : QVCustomerStorageUsedIndicatorThemeExtensionValues(values)
    { }

    // A copy with every field that `changes` sets taken from `changes`.
    QVCustomerStorageUsedIndicatorThemeExtension copyWith(
        const QVCustomerStorageUsedIndicatorThemeExtensionValues &changes) const;

    // Field by field between this extension (t = 0) and `other` (t = 1).
    QVCustomerStorageUsedIndicatorThemeExtension lerpWith(
        const QVCustomerStorageUsedIndicatorThemeExtension &other, double t) const;

    bool operator==(const QVCustomerStorageUsedIndicatorThemeExtension &other) const
    {
        return static_cast<const QVCustomerStorageUsedIndicatorThemeExtensionValues &>(*this)
            == other;
    }
};

} // namespace qv
