#pragma once

#include <pkg_icons/qv_icons.h>
#include <pkg_themes/qv_theme_data.h>
#include <pkg_widgets/qv_disabled.h>

#include <QAbstractButton>
#include <QColor>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace qv {

struct QVThemeData;
class QVIcon;
class QVLabel;

// The kit's filled button: an icon and an upper-case label on the button's colour (the theme's
// primary colour when none is given) in the black or white that contrasts most with it. Sizes
// and spacing come from the theme's QVButtonThemeExtension. A tooltip that repeats the label is
// not shown. Disabled (or without an action, or inside a disabled QVDisabled) it has no action:
// no clicks, no Tab stop, no Space; disabled by its own flag it is dimmed to half opacity.
class QVFilledButton : public QAbstractButton
{
    Q_OBJECT

public:
    using TextFunction = std::function<QString()>;

    struct Options
    {
        std::function<void()> onPressed {};
        std::optional<QVIcons> icon {};
        TextFunction label {};
        TextFunction tooltip {};
        std::optional<QColor> color {};
        double iconSize = 24;
        bool disabled = false;
    };

    explicit QVFilledButton(Options options, QWidget *parent = nullptr);

    const Options &options() const { return m_options; }

    // Whether a press does something: an action is set and nothing disables the button.
    bool hasAction() const;

    // The background: the button's colour, else the theme's primary colour.
    QColor backgroundColor() const;

    // Black or white, whichever contrasts most with the background.
    QColor foregroundColor() const;

    // The parts the button shows (nullptr for a part it does not show).
    QVIcon *iconWidget() const { return m_icon; }

    QVLabel *labelWidget() const { return m_label; }

    // Whether the tooltip is shown: it is set and differs from the label.
    bool showsTooltip() const;

    QSize sizeHint() const override;

    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void build();
    // Places the icon and the label in their row; no layout, so that the label's text never
    // makes the button's height depend on its width.
    void layoutRow();
    QSize rowSize() const;
    double spacing() const;
    void updateAction();
    bool showIcon(const QVThemeData &theme) const;
    QString labelText() const;

    // What the row was last built from. The runner sends every button a rebuild on each change
    // of its state, and most of them would build the same parts again.
    struct Built
    {
        std::shared_ptr<const QVThemeData> theme;
        QVTextStyle style;
        QString label;
        bool icon = false;
        double spacing = 0;
        bool operator==(const Built &) const = default;
    };

    Options m_options;
    QVIcon *m_icon = nullptr;
    QVLabel *m_label = nullptr;
    std::optional<Built> m_built;
    QVDimming m_dimming;
};

// The kit's round icon button: the icon (in its colour, else the theme's icon colour) on a
// transparent surface; a circle of the icon colour at 8 % opacity under the pointer and at 1 %
// while pressed.
class QVIconButton : public QAbstractButton
{
    Q_OBJECT

public:
    QVIconButton(std::function<void()> onTap, QVIcons icon,
        std::optional<QColor> color = std::nullopt, QWidget *parent = nullptr);

    QVIcons icon() const { return m_icon; }

    // The icon's colour here: the given one, else the theme's icon colour.
    QColor iconColor() const;

    QSize sizeHint() const override;

    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void updateAction();

    std::function<void()> m_onTap;
    QVIcons m_icon;
    std::optional<QColor> m_color;
};

} // namespace qv
