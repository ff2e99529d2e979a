#pragma once

#include <pkg_themes/i_theme.h>
#include <pkg_themes/qv_theme_extension.h>

#include <QColor>

#include <optional>
#include <vector>

namespace qv {

// The named values of a BaseTheme besides its four brand colours.
struct BaseThemeOptions
{
    std::optional<QColor> appBar; // app-bar background; absent: the primary colour
    std::optional<QColor> onAppBar; // app-bar foreground; absent: the contrast of primary
    std::vector<QVThemeExtensions::Entry> extensions; // in both theme data
    std::vector<QVThemeExtensions::Entry> extensionsLight; // in the light theme data only
    std::vector<QVThemeExtensions::Entry> extensionsDark; // in the dark theme data only
    bool withDefaultButtonShapes = false; // true: buttons keep the control's own shapes
};

// A brand theme built from four brand colours: derives a whole light and dark theme data from
// the standard ones. Subclasses pass their values and may override from(); call build() at the
// end of the subclass's constructor (a virtual call from the base constructor would not reach
// the override).
class BaseTheme : public ITheme
{
public:
    BaseTheme(QColor accent, QColor primary, QColor secondary, QColor tertiary,
        BaseThemeOptions options = {});

    std::shared_ptr<const QVThemeData> light() const override { return m_light; }

    std::shared_ptr<const QVThemeData> dark() const override { return m_dark; }

    // The finished theme data for the brightness of `base`.
    virtual QVThemeData from(const QVThemeData &base) const;

    const std::optional<QColor> &appBar() const { return m_options.appBar; }

    const std::optional<QColor> &onAppBar() const { return m_options.onAppBar; }

    const QColor &primary() const { return m_primary; }

    const QColor &secondary() const { return m_secondary; }

    const QColor &tertiary() const { return m_tertiary; }

    const QColor &highlight() const { return m_highlight; }

    const QColor &accent() const { return m_accent; }

    const BaseThemeOptions &options() const { return m_options; }

protected:
    // Builds the light theme data from the standard light one, then the dark one.
    void build();

private:
    QColor m_primary;
    QColor m_secondary;
    QColor m_tertiary;
    QColor m_highlight = QColor(0xCF, 0xD8, 0xDC);
    QColor m_accent;
    std::shared_ptr<const QVThemeData> m_dark;
    std::shared_ptr<const QVThemeData> m_light;
    BaseThemeOptions m_options;
};

} // namespace qv
