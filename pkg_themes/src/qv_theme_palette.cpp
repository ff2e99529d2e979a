/*
 * Translates a QVThemeData into the two forms Qt's own widgets understand: a QPalette and a style
 * sheet for tool tips. themePalette() fills the same roles for the active, inactive and disabled
 * groups, and QVThemeScope applies the result each time it displays a theme. themeStyleSheet()
 * returns text only, leaving it to the caller to install it. Optional theme values get a fallback
 * colour in the palette, while in the style sheet their declaration is left out.
 */
#include <pkg_colors/qv_color_extension.h>
#include <pkg_themes/qv_lerp.h>
#include <pkg_themes/qv_theme_palette.h>

namespace qv {

QPalette themePalette(const QVThemeData &theme)
{
    const QVColorScheme &cs = theme.colorScheme;
    // The body text style may carry no colour; the scheme's onSurface then stands in, so there is
    // a text colour to derive the disabled one from.
    const QColor text = theme.textTheme.bodyMedium.color.value_or(cs.onSurface);
    const QColor background = theme.scaffoldBackgroundColor;
    const QColor line = theme.effectiveDividerColor();

    QPalette p;
    for (QPalette::ColorGroup group :
        { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        const bool disabled = group == QPalette::Disabled;
        // Disabled text is the text at 38 % over the page: dimmed alike in light and dark (the
        // brands' disabled grey would hardly differ from the text on a dark page).
        const QColor fg = disabled ? lerpColor(background, text, 0.38) : text;
        // QVThemeScope::brightnessOf() judges light or dark by the Window role, so the page
        // background has to be stored here.
        p.setColor(group, QPalette::Window, background);
        p.setColor(group, QPalette::WindowText, fg);
        p.setColor(group, QPalette::Base, theme.canvasColor);
        // Alternate rows lie a quarter of the way from the canvas to the divider colour, which
        // keeps the striping fainter than the lines.
        p.setColor(group, QPalette::AlternateBase, lerpColor(theme.canvasColor, line, 0.25));
        p.setColor(group, QPalette::Text, fg);
        p.setColor(group, QPalette::PlaceholderText, theme.hintColor);
        p.setColor(group, QPalette::Button, cs.surface);
        p.setColor(group, QPalette::ButtonText, fg);
        p.setColor(group, QPalette::BrightText, cs.error);
        p.setColor(group, QPalette::Highlight, disabled ? theme.disabledColor : cs.primary);
        p.setColor(group, QPalette::HighlightedText, cs.onPrimary);
        p.setColor(group, QPalette::Link, cs.primary);
        p.setColor(group, QPalette::LinkVisited, cs.secondary);
        p.setColor(group, QPalette::Light, ColorExtension::lighten(background, 20));
        p.setColor(group, QPalette::Midlight, lerpColor(background, line, 0.5));
        p.setColor(group, QPalette::Mid, line);
        p.setColor(group, QPalette::Dark, ColorExtension::darken(line, 40));
        p.setColor(group, QPalette::Shadow, theme.shadowColor);
        // Both the decoration and its colour are optional, so each is tested before the
        // dereference. The inverse surface and its matching text colour are the fallbacks.
        if (theme.tooltipTheme.decoration && theme.tooltipTheme.decoration->color) {
            p.setColor(group, QPalette::ToolTipBase, *theme.tooltipTheme.decoration->color);
        } else {
            p.setColor(group, QPalette::ToolTipBase, cs.inverseSurface);
        }
        if (theme.tooltipTheme.textStyle && theme.tooltipTheme.textStyle->color) {
            p.setColor(group, QPalette::ToolTipText, *theme.tooltipTheme.textStyle->color);
        } else {
            p.setColor(group, QPalette::ToolTipText, cs.onInverseSurface);
        }
    }
    return p;
}

QString themeStyleSheet(const QVThemeData &theme)
{
    // Tool tips are top-level windows, outside every theme scope: only the application's style
    // sheet reaches them.
    const QVTooltipTheme &tip = theme.tooltipTheme;
    // Each part below is added only if the theme sets it. With nothing set the result is "QToolTip
    // { }", a valid rule that changes nothing.
    QString sheet = QStringLiteral("QToolTip {");
    if (tip.decoration && tip.decoration->color) {
        // name() yields #RRGGBB without the alpha channel, so a translucent colour is written as
        // its opaque form.
        sheet += QStringLiteral(" background-color: %1;").arg(tip.decoration->color->name());
    }
    if (tip.textStyle && tip.textStyle->color) {
        sheet += QStringLiteral(" color: %1;").arg(tip.textStyle->color->name());
    }
    if (tip.decoration && tip.decoration->border) {
        sheet += QStringLiteral(" border: %1px solid %2;")
                     .arg(tip.decoration->border->width)
                     .arg(tip.decoration->border->color.name());
    }
    if (tip.padding) {
        // The top inset alone stands for all four sides, rounded to whole pixels: a top of 7.5
        // gives 8px.
        sheet += QStringLiteral(" padding: %1px;").arg(qRound(tip.padding->top));
    }
    if (tip.textStyle && tip.textStyle->fontSize) {
        sheet += QStringLiteral(" font-size: %1px;").arg(*tip.textStyle->fontSize);
    }
    sheet += QStringLiteral(" }");
    return sheet;
}

} // namespace qv
