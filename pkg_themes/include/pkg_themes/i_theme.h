#pragma once

#include <pkg_themes/qv_theme_data.h>

#include <memory>

namespace qv {

// A brand theme: one light and one dark theme data, built once and shared.
class ITheme
{
public:
    virtual ~ITheme() = default;

    virtual std::shared_ptr<const QVThemeData> light() const = 0;

    virtual std::shared_ptr<const QVThemeData> dark() const = 0;
};

} // namespace qv
