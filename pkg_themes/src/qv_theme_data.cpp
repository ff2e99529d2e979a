/*
 * Holds the behaviour of the theme types: building the standard light and dark themes, deriving a
 * colour scheme from one seed colour, painting box decorations, turning text styles into fonts and
 * blending two whole themes. QVThemeData::lerp drives the blending and hands each part to a
 * smaller lerp for schemes, text, buttons, insets and decorations. Values that can be mixed move
 * gradually, while the rest switch from the first theme to the second at t 0.5. Optional
 * properties stay empty when neither side sets them, so the getters at the end can still fall back
 * to the general colours.
 */
#include <pkg_colors/qv_color_extension.h>
#include <pkg_themes/qv_lerp.h>
#include <pkg_themes/qv_theme_data.h>

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace qv {

QString themeModeName(QVThemeMode mode)
{
    // There is no default case, so a compiler that warns about unhandled enumerators can point
    // here when a mode is added. A value outside the enum reaches the empty string at the end.
    switch (mode) {
    case QVThemeMode::system:
        return QStringLiteral("system");
    case QVThemeMode::light:
        return QStringLiteral("light");
    case QVThemeMode::dark:
        return QStringLiteral("dark");
    }
    return QString();
}

std::optional<QVThemeMode> themeModeFromName(const QString &name)
{
    // Comparing against themeModeName keeps the spelling in one place, so every listed mode
    // survives a round trip through its name. The match is exact: \"dark\" is found, \"Dark\"
    // gives no value. A new mode has to be added to this list too, or its name will not be
    // recognised.
    for (QVThemeMode mode : { QVThemeMode::system, QVThemeMode::light, QVThemeMode::dark }) {
        if (name == themeModeName(mode)) {
            return mode;
        }
    }
    return std::nullopt;
}

// --- edge insets -------------------------------------------------------------------------------

QVEdgeInsets QVEdgeInsets::scaled(double factor) const
{
    return { left * factor, top * factor, right * factor, bottom * factor };
}

std::optional<QVEdgeInsets> QVEdgeInsets::lerp(
    const std::optional<QVEdgeInsets> &a, const std::optional<QVEdgeInsets> &b, double t)
{
    // Two absent insets stay absent, so a blend does not set padding that neither theme asked for.
    // With one side absent, a default-constructed inset takes its place. With both present each
    // edge moves on its own: a top of 4 going to 12 is 6 at t 0.25.
    if (!a && !b) {
        return std::nullopt;
    }
    const QVEdgeInsets from = a.value_or(QVEdgeInsets {});
    const QVEdgeInsets to = b.value_or(QVEdgeInsets {});
    auto mix = [t](double x, double y) { return x + (y - x) * t; };
    return QVEdgeInsets { mix(from.left, to.left), mix(from.top, to.top), mix(from.right, to.right),
        mix(from.bottom, to.bottom) };
}

// --- box decoration ----------------------------------------------------------------------------

namespace {

// Builds a closed outline clockwise from the end of the top-left corner, with a separate radius
// for each corner. The shadow layers, the fill and the border in paint all use it, so their shapes
// agree.
QPainterPath roundedPath(const QRectF &rect, const std::optional<QVBorderRadius> &radius)
{
    QPainterPath path;
    // No radius and an all-default radius both take the short way to a plain rectangle with sharp
    // corners.
    if (!radius || *radius == QVBorderRadius {}) {
        path.addRect(rect);
        return path;
    }
    // A radius is cut to half the shorter side so that two corners on one edge cannot overlap. In
    // a box of 100 by 20, a radius of 16 becomes 10 and the ends turn into half circles.
    const double limit = std::min(rect.width(), rect.height()) / 2;
    const double tl = std::min(radius->topLeft, limit);
    const double tr = std::min(radius->topRight, limit);
    const double bl = std::min(radius->bottomLeft, limit);
    const double br = std::min(radius->bottomRight, limit);
    path.moveTo(rect.left() + tl, rect.top());
    path.lineTo(rect.right() - tr, rect.top());
    // Qt measures arc angles counter-clockwise from three o'clock, so this arc starts at the top
    // (90) and the negative sweep runs clockwise to the right edge. The square is twice the radius
    // wide because arcTo takes the box of the full circle. The other corners follow the same
    // pattern from 0, 270 and 180.
    path.arcTo(QRectF(rect.right() - 2 * tr, rect.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(rect.right(), rect.bottom() - br);
    path.arcTo(QRectF(rect.right() - 2 * br, rect.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(rect.left() + bl, rect.bottom());
    path.arcTo(QRectF(rect.left(), rect.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(rect.left(), rect.top() + tl);
    path.arcTo(QRectF(rect.left(), rect.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

std::optional<QVBorderRadius> scaledRadius(const std::optional<QVBorderRadius> &r, double f)
{
    if (!r) {
        return std::nullopt;
    }
    return QVBorderRadius { r->topLeft * f, r->topRight * f, r->bottomLeft * f,
        r->bottomRight * f };
}

} // namespace

void QVBoxDecoration::paint(QPainter *painter, const QRectF &rect) const
{
    // Pen, brush and render hint are all changed below, so the state is saved here and restored at
    // the end; an early return in between would leave the caller's painter altered. Shadows come
    // first, then the fill and last the border, each covering part of what lies beneath.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    for (const QVBoxShadow &shadow : boxShadow) {
        // A blurred shadow as a stack of widening, fading outlines: cheap and close enough for
        // the soft shadows of cards and dialogs.
        const QRectF base = rect.translated(shadow.offset)
                                .adjusted(-shadow.spreadRadius, -shadow.spreadRadius,
                                    shadow.spreadRadius, shadow.spreadRadius);
        // One layer for every two pixels of blur. A blur of 8 gives 4 layers that extend the base
        // by 4, 3, 2 and 1 pixels. The lower bound of 1 keeps a shadow without blur visible and
        // avoids a division by zero below.
        const int steps = std::max(1, static_cast<int>(std::ceil(shadow.blurRadius / 2)));
        painter->setPen(Qt::NoPen);
        for (int i = steps; i >= 1; --i) {
            const double grow = shadow.blurRadius * i / steps / 2;
            QColor c = shadow.color;
            // The layers overlap, so each carries only a share of the alpha. With 4 steps and a
            // shadow alpha of 0.5, each layer paints at 0.1, and the core, covered by all four,
            // builds up to about 0.34 while the rim stays at 0.1.
            c.setAlphaF(shadow.color.alphaF() / (steps + 1));
            painter->setBrush(c);
            std::optional<QVBorderRadius> r = borderRadius;
            // The radius grows by the same amount as the outline, which keeps the curves
            // concentric with the box. A decoration without a radius keeps square shadow corners.
            if (r) {
                r = QVBorderRadius { r->topLeft + grow, r->topRight + grow, r->bottomLeft + grow,
                    r->bottomRight + grow };
            }
            painter->drawPath(roundedPath(base.adjusted(-grow, -grow, grow, grow), r));
        }
    }
    const QPainterPath outline = roundedPath(rect, borderRadius);
    if (color) {
        painter->fillPath(outline, *color);
    }
    if (border && border->width > 0) {
        // A pen is centred on its path, so the path moves inwards by half the width. A border 2
        // wide is drawn on a path 1 inside the box, and its outer edge then meets the edge of rect
        // instead of spilling over it.
        const double inset = border->width / 2;
        QPen pen(border->color, border->width);
        pen.setJoinStyle(Qt::MiterJoin);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(roundedPath(
            rect.adjusted(inset, inset, -inset, -inset), scaledRadius(borderRadius, 1.0)));
    }
    painter->restore();
}

QVBoxDecoration QVBoxDecoration::scaled(double factor) const
{
    // Supplies the fade for lerp when one decoration is missing. Factor 1 reproduces the
    // decoration and factor 0 leaves it transparent with no border width, radius or shadow size.
    // Colours lose only alpha, so a fading box does not darken on the way.
    QVBoxDecoration result;
    if (color) {
        result.color = scaleAlpha(*color, factor);
    }
    if (border) {
        result.border = QVBorderSide { scaleAlpha(border->color, factor), border->width * factor };
    }
    result.borderRadius = scaledRadius(borderRadius, factor);
    for (const QVBoxShadow &s : boxShadow) {
        result.boxShadow.push_back({ scaleAlpha(s.color, factor), s.offset * factor,
            s.blurRadius * factor, s.spreadRadius * factor });
    }
    return result;
}

std::optional<QVBoxDecoration> QVBoxDecoration::lerp(
    const std::optional<QVBoxDecoration> &a, const std::optional<QVBoxDecoration> &b, double t)
{
    if (!a && !b) {
        return std::nullopt;
    }
    // A lone decoration grows in from nothing with t, and the mirrored case below shrinks with 1 -
    // t: at t 0.25 an incoming box has a quarter of its size values and an outgoing one still has
    // three quarters.
    if (!a) {
        return b->scaled(t);
    }
    if (!b) {
        return a->scaled(1.0 - t);
    }
    QVBoxDecoration result;
    result.color = lerpColor(a->color, b->color, t);
    // A missing border counts as transparent black of width 0, so its colour channels are blended
    // along with the alpha. Towards opaque white at t 0.5 this gives 128 in all four channels,
    // unlike the fill colour above, which would keep its white and change only in alpha.
    if (a->border || b->border) {
        const QVBorderSide none { QColor(0, 0, 0, 0), 0 };
        const QVBorderSide from = a->border.value_or(QVBorderSide { QColor(0, 0, 0, 0), 0 });
        const QVBorderSide to = b->border.value_or(none);
        result.border = QVBorderSide { lerpColor(from.color, to.color, t),
            from.width + (to.width - from.width) * t };
    }
    // When only one side has radii, they are mixed with a default radius, so the corners change
    // gradually instead of snapping at some point of the blend.
    if (a->borderRadius || b->borderRadius) {
        const QVBorderRadius from = a->borderRadius.value_or(QVBorderRadius {});
        const QVBorderRadius to = b->borderRadius.value_or(QVBorderRadius {});
        auto mix = [t](double x, double y) { return x + (y - x) * t; };
        result.borderRadius =
            QVBorderRadius { mix(from.topLeft, to.topLeft), mix(from.topRight, to.topRight),
                mix(from.bottomLeft, to.bottomLeft), mix(from.bottomRight, to.bottomRight) };
    }
    // Shadows are paired by position and the shorter list is filled up with invisible ones.
    // Blending 1 shadow with 3 always yields 3, even at t 0 or 1, where the extra ones may be
    // fully transparent but are still in the list.
    const std::size_t n = std::max(a->boxShadow.size(), b->boxShadow.size());
    for (std::size_t i = 0; i < n; ++i) {
        const QVBoxShadow none { QColor(0, 0, 0, 0), {}, 0, 0 };
        const QVBoxShadow &x = i < a->boxShadow.size() ? a->boxShadow[i] : none;
        const QVBoxShadow &y = i < b->boxShadow.size() ? b->boxShadow[i] : none;
        result.boxShadow.push_back({ lerpColor(x.color, y.color, t),
            x.offset + (y.offset - x.offset) * t, x.blurRadius + (y.blurRadius - x.blurRadius) * t,
            x.spreadRadius + (y.spreadRadius - x.spreadRadius) * t });
    }
    return result;
}

// --- text style --------------------------------------------------------------------------------

QVTextStyle QVTextStyle::merge(const QVTextStyle &other) const
{
    // Fields set in other win and unset ones leave this style's value alone, so a merge can add or
    // replace a setting but cannot clear one. Neither operand is changed.
    QVTextStyle result = *this;
    if (other.color) {
        result.color = other.color;
    }
    if (other.fontSize) {
        result.fontSize = other.fontSize;
    }
    if (other.fontWeight) {
        result.fontWeight = other.fontWeight;
    }
    if (other.italic) {
        result.italic = other.italic;
    }
    if (other.fontFamily) {
        result.fontFamily = other.fontFamily;
    }
    if (other.letterSpacing) {
        result.letterSpacing = other.letterSpacing;
    }
    if (other.height) {
        result.height = other.height;
    }
    return result;
}

QFont QVTextStyle::font(const QFont &base) const
{
    // Whatever the style leaves unset comes from base. Colour and line height are not carried over
    // into the font, so code that draws the text has to apply them separately.
    QFont result = base;
    if (fontFamily) {
        result.setFamilies({ *fontFamily });
    }
    if (fontSize) {
        // QFont takes whole pixels and rejects sizes of 0 or less, hence the rounding and the
        // lower bound: 13.6 becomes 14 and 0.2 becomes 1.
        result.setPixelSize(std::max(1, static_cast<int>(std::lround(*fontSize))));
    }
    if (fontWeight) {
        result.setWeight(static_cast<QFont::Weight>(std::clamp(*fontWeight, 100, 900)));
    }
    if (italic) {
        result.setItalic(*italic);
    }
    if (letterSpacing) {
        result.setLetterSpacing(QFont::AbsoluteSpacing, *letterSpacing);
    }
    return result;
}

std::optional<QVTextStyle> QVTextStyle::lerp(
    const std::optional<QVTextStyle> &a, const std::optional<QVTextStyle> &b, double t)
{
    if (!a && !b) {
        return std::nullopt;
    }
    const QVTextStyle from = a.value_or(QVTextStyle {});
    const QVTextStyle to = b.value_or(QVTextStyle {});
    // Family, weight and italics cannot be mixed here, so they come whole from the nearer style;
    // at exactly 0.5 that is already the second one. A weight of 400 going to 700 therefore jumps,
    // while the colour moves smoothly.
    const QVTextStyle &step = t < 0.5 ? from : to;
    QVTextStyle result = step;
    result.color = lerpColor(from.color, to.color, t);
    // A number is mixed only when both styles set it: 14 to 20 at t 0.25 is 15.5. If one side
    // leaves it open, the value or its absence comes from the nearer style, since counting it as 0
    // would shrink the text to nothing.
    if (from.fontSize && to.fontSize) {
        result.fontSize = *from.fontSize + (*to.fontSize - *from.fontSize) * t;
    }
    if (from.letterSpacing && to.letterSpacing) {
        result.letterSpacing = *from.letterSpacing + (*to.letterSpacing - *from.letterSpacing) * t;
    }
    if (from.height && to.height) {
        result.height = *from.height + (*to.height - *from.height) * t;
    }
    return result;
}

QVTextTheme QVTextTheme::apply(const QColor &color) const
{
    // Works on a copy and overwrites the colour in all fifteen styles, including those that had
    // their own. The pointers refer to the local result, so the theme this is called on stays as
    // it was.
    QVTextTheme result = *this;
    for (QVTextStyle *style :
        { &result.displayLarge, &result.displayMedium, &result.displaySmall, &result.headlineLarge,
            &result.headlineMedium, &result.headlineSmall, &result.titleLarge, &result.titleMedium,
            &result.titleSmall, &result.bodyLarge, &result.bodyMedium, &result.bodySmall,
            &result.labelLarge, &result.labelMedium, &result.labelSmall }) {
        style->color = color;
    }
    return result;
}

// --- colour scheme -----------------------------------------------------------------------------

namespace {

QColor argb(quint32 value)
{
    // The value is read as 0xAARRGGBB. QColor's constructor from a QRgb ignores the alpha byte,
    // while fromRgba keeps it, and the translucent colours in QVThemeData::standard depend on
    // that.
    return QColor::fromRgba(value);
}

} // namespace

QVColorScheme QVColorScheme::standard(QVBrightness brightness)
{
    // Fills a complete scheme for one brightness. fromSeed starts from it too, so a role given no
    // value here would also be missing from seeded schemes unless it is derived there.
    QVColorScheme s;
    s.brightness = brightness;
    if (brightness == QVBrightness::light) {
        s.primary = argb(0xFF6750A4);
        s.onPrimary = argb(0xFFFFFFFF);
        s.primaryContainer = argb(0xFFEADDFF);
        s.onPrimaryContainer = argb(0xFF21005D);
        s.inversePrimary = argb(0xFFD0BCFF);
        s.secondary = argb(0xFF625B71);
        s.onSecondary = argb(0xFFFFFFFF);
        s.secondaryContainer = argb(0xFFE8DEF8);
        s.onSecondaryContainer = argb(0xFF1D192B);
        s.tertiary = argb(0xFF7D5260);
        s.onTertiary = argb(0xFFFFFFFF);
        s.tertiaryContainer = argb(0xFFFFD8E4);
        s.onTertiaryContainer = argb(0xFF31111D);
        s.error = argb(0xFFB3261E);
        s.onError = argb(0xFFFFFFFF);
        s.errorContainer = argb(0xFFF9DEDC);
        s.onErrorContainer = argb(0xFF410E0B);
        s.surface = argb(0xFFFEF7FF);
        s.onSurface = argb(0xFF1D1B20);
        s.surfaceVariant = argb(0xFFE7E0EC);
        s.onSurfaceVariant = argb(0xFF49454F);
        s.surfaceContainer = argb(0xFFF3EDF7);
        s.inverseSurface = argb(0xFF322F35);
        s.onInverseSurface = argb(0xFFF5EFF7);
        s.outline = argb(0xFF79747E);
        s.outlineVariant = argb(0xFFCAC4D0);
    } else {
        s.primary = argb(0xFFD0BCFF);
        s.onPrimary = argb(0xFF381E72);
        s.primaryContainer = argb(0xFF4F378B);
        s.onPrimaryContainer = argb(0xFFEADDFF);
        s.inversePrimary = argb(0xFF6750A4);
        s.secondary = argb(0xFFCCC2DC);
        s.onSecondary = argb(0xFF332D41);
        s.secondaryContainer = argb(0xFF4A4458);
        s.onSecondaryContainer = argb(0xFFE8DEF8);
        s.tertiary = argb(0xFFEFB8C8);
        s.onTertiary = argb(0xFF492532);
        s.tertiaryContainer = argb(0xFF633B48);
        s.onTertiaryContainer = argb(0xFFFFD8E4);
        s.error = argb(0xFFF2B8B5);
        s.onError = argb(0xFF601410);
        s.errorContainer = argb(0xFF8C1D18);
        s.onErrorContainer = argb(0xFFF9DEDC);
        s.surface = argb(0xFF141218);
        s.onSurface = argb(0xFFE6E0E9);
        s.surfaceVariant = argb(0xFF49454F);
        s.onSurfaceVariant = argb(0xFFCAC4D0);
        s.surfaceContainer = argb(0xFF211F26);
        s.inverseSurface = argb(0xFFE6E0E9);
        s.onInverseSurface = argb(0xFF322F35);
        s.outline = argb(0xFF938F99);
        s.outlineVariant = argb(0xFF49454F);
    }
    // Set after both branches so that the tint follows whichever primary was chosen.
    s.surfaceTint = s.primary;
    s.shadow = argb(0xFF000000);
    s.scrim = argb(0xFF000000);
    return s;
}

QVColorScheme QVColorScheme::fromSeed(const QColor &seed, QVBrightness brightness)
{
    // Tones of a hue: lightness runs from 0 (black) to 100 (white) at a fixed hue and
    // saturation, the way tonal palettes are laid out.
    const double hue = std::max(0.0, static_cast<double>(seed.hslHueF()));
    // Qt reports a hue of -1 for greys, which is raised to 0 above. Such a seed has saturation 0,
    // and so have all the tones derived from it, so the substitute hue never shows and the scheme
    // stays grey.
    const double sat = seed.hslSaturationF();
    auto tone = [](double h, double s, int t) {
        // The remainder wraps a hue that has run past the end of the circle. A seed hue of 0.9
        // moved by 60 degrees is about 1.067 and comes back as 0.067, inside the 0 to 1 range that
        // fromHslF accepts.
        return QColor::fromHslF(std::fmod(h + 1.0, 1.0), s, t / 100.0);
    };
    auto primary = [&](int t) { return tone(hue, sat, t); };
    auto secondary = [&](int t) { return tone(hue, sat / 3, t); };
    auto tertiary = [&](int t) { return tone(hue + 60.0 / 360.0, sat / 2, t); };
    // The cap leaves only a trace of the seed in surfaces: a saturation of 0.9 falls to 0.04 here
    // and to 0.08 for the variants, while a seed already below the cap keeps its own value.
    auto neutral = [&](int t) { return tone(hue, std::min(sat, 0.04), t); };
    auto neutralVariant = [&](int t) { return tone(hue, std::min(sat, 0.08), t); };
    const bool light = brightness == QVBrightness::light;
    // The error roles, shadow and scrim are not derived from the seed and keep their standard
    // values, as does the brightness set there.
    QVColorScheme s = standard(brightness);
    // Each colour and its \"on\" partner sit far apart in lightness, and the pair swaps sides with
    // the brightness: 40 against 100 in light, 80 against 20 in dark, a gap of 60 either way.
    // Moving one number alone narrows the distance that keeps text legible.
    s.primary = primary(light ? 40 : 80);
    s.onPrimary = primary(light ? 100 : 20);
    s.primaryContainer = primary(light ? 90 : 30);
    s.onPrimaryContainer = primary(light ? 10 : 90);
    s.inversePrimary = primary(light ? 80 : 40);
    s.secondary = secondary(light ? 40 : 80);
    s.onSecondary = secondary(light ? 100 : 20);
    s.secondaryContainer = secondary(light ? 90 : 30);
    s.onSecondaryContainer = secondary(light ? 10 : 90);
    s.tertiary = tertiary(light ? 40 : 80);
    s.onTertiary = tertiary(light ? 100 : 20);
    s.tertiaryContainer = tertiary(light ? 90 : 30);
    s.onTertiaryContainer = tertiary(light ? 10 : 90);
    s.surface = neutral(light ? 98 : 6);
    s.onSurface = neutral(light ? 10 : 90);
    s.surfaceContainer = neutral(light ? 94 : 12);
    s.surfaceVariant = neutralVariant(light ? 90 : 30);
    s.onSurfaceVariant = neutralVariant(light ? 30 : 80);
    s.outline = neutralVariant(light ? 50 : 60);
    s.outlineVariant = neutralVariant(light ? 80 : 30);
    s.inverseSurface = neutral(light ? 20 : 90);
    s.onInverseSurface = neutral(light ? 95 : 20);
    // Repeated because standard() copied its own primary into the tint before the seeded one
    // replaced it.
    s.surfaceTint = s.primary;
    return s;
}

std::optional<QColor> QVStateColor::resolve(QVWidgetStates states) const
{
    // States are bits and may be combined, so the order of the tests below decides: disabled,
    // pressed, hovered, focused. A state without a colour of its own falls through to the next.
    // Pressed and hovered together with only a hovered colour set gives the hovered colour, and
    // normal is the last resort.
    auto has = [states](QVWidgetState s) { return (states & static_cast<int>(s)) != 0; };
    if (has(QVWidgetState::disabled) && disabled) {
        return disabled;
    }
    if (has(QVWidgetState::pressed) && pressed) {
        return pressed;
    }
    if (has(QVWidgetState::hovered) && hovered) {
        return hovered;
    }
    if (has(QVWidgetState::focused) && focused) {
        return focused;
    }
    return normal;
}

// --- theme data --------------------------------------------------------------------------------

namespace {

QVTextTheme standardTextTheme(const QColor &color)
{
    // Size and letter spacing end up as pixels in QVTextStyle::font. The colour is the only thing
    // that differs between the two text themes built from this table.
    auto style = [&color](double size, int weight, double spacing) {
        QVTextStyle s;
        s.color = color;
        s.fontSize = size;
        s.fontWeight = weight;
        s.letterSpacing = spacing;
        return s;
    };
    QVTextTheme t;
    t.displayLarge = style(57, 400, -0.25);
    t.displayMedium = style(45, 400, 0);
    t.displaySmall = style(36, 400, 0);
    t.headlineLarge = style(32, 400, 0);
    t.headlineMedium = style(28, 400, 0);
    t.headlineSmall = style(24, 400, 0);
    t.titleLarge = style(22, 400, 0);
    t.titleMedium = style(16, 500, 0.15);
    t.titleSmall = style(14, 500, 0.1);
    t.bodyLarge = style(16, 400, 0.5);
    t.bodyMedium = style(14, 400, 0.25);
    t.bodySmall = style(12, 400, 0.4);
    t.labelLarge = style(14, 500, 0.1);
    t.labelMedium = style(12, 500, 0.5);
    t.labelSmall = style(11, 500, 0.5);
    return t;
}

} // namespace

QVThemeData QVThemeData::standard(QVBrightness brightness)
{
    const bool dark = brightness == QVBrightness::dark;
    QVThemeData d;
    // The scheme has to be filled first, because the surface, divider, text and icon colours below
    // are read from it. The component themes are left at their defaults here, apart from the icon
    // theme.
    d.colorScheme = QVColorScheme::standard(brightness);
    // This colour is separate from colorScheme.primary: in the dark theme it is a near-black grey,
    // while the scheme's primary is a light violet. Code that needs an accent on a dark page must
    // pick the right one.
    d.primaryColor = dark ? argb(0xFF212121) : argb(0xFF2196F3);
    d.primaryColorDark = dark ? argb(0xFF000000) : argb(0xFF1976D2);
    d.primaryColorLight = dark ? argb(0xFF9E9E9E) : argb(0xFFBBDEFB);
    d.highlightColor = dark ? argb(0x40CCCCCC) : argb(0x66BCBCBC);
    // The leading byte is the alpha: 0x61 is 97 of 255, about 38 %, so disabled content takes on
    // some of whatever lies behind it.
    d.disabledColor = dark ? argb(0x62FFFFFF) : argb(0x61000000);
    d.scaffoldBackgroundColor = d.colorScheme.surface;
    d.canvasColor = d.colorScheme.surface;
    d.cardColor = d.colorScheme.surface;
    d.dividerColor = d.colorScheme.outlineVariant;
    d.hoverColor = dark ? argb(0x0AFFFFFF) : argb(0x0A000000);
    d.focusColor = dark ? argb(0x1FFFFFFF) : argb(0x1F000000);
    d.splashColor = dark ? argb(0x40CCCCCC) : argb(0x66C8C8C8);
    d.hintColor = dark ? argb(0x99FFFFFF) : argb(0x99000000);
    d.shadowColor = argb(0xFF000000);
    d.unselectedWidgetColor = dark ? argb(0xB3FFFFFF) : argb(0x8A000000);
    d.textTheme = standardTextTheme(d.colorScheme.onSurface);
    // Text on the primary colour: white on a dark primary, near-black on a light one.
    const QColor onPrimaryText =
        ColorExtension::mostContrastingBlackOrWhite(d.colorScheme.primary) == QColor(Qt::white)
        ? argb(0xFFFFFFFF)
        : argb(0xDD000000);
    d.primaryTextTheme = standardTextTheme(onPrimaryText);
    d.iconTheme.color = d.colorScheme.onSurface;
    d.iconTheme.size = 24;
    return d;
}

namespace {

QVColorScheme lerpScheme(const QVColorScheme &a, const QVColorScheme &b, double t)
{
    // The copy decides the brightness, which flips at t 0.5, and the loop then replaces the
    // colours. A colour role missing from the list would flip with the copy instead of blending,
    // so new roles belong in it.
    QVColorScheme r = t < 0.5 ? a : b;
    for (QColor QVColorScheme::*role :
        { &QVColorScheme::primary, &QVColorScheme::onPrimary, &QVColorScheme::primaryContainer,
            &QVColorScheme::onPrimaryContainer, &QVColorScheme::inversePrimary,
            &QVColorScheme::secondary, &QVColorScheme::onSecondary,
            &QVColorScheme::secondaryContainer, &QVColorScheme::onSecondaryContainer,
            &QVColorScheme::tertiary, &QVColorScheme::onTertiary, &QVColorScheme::tertiaryContainer,
            &QVColorScheme::onTertiaryContainer, &QVColorScheme::error, &QVColorScheme::onError,
            &QVColorScheme::errorContainer, &QVColorScheme::onErrorContainer,
            &QVColorScheme::surface, &QVColorScheme::onSurface, &QVColorScheme::surfaceVariant,
            &QVColorScheme::onSurfaceVariant, &QVColorScheme::surfaceTint,
            &QVColorScheme::surfaceContainer, &QVColorScheme::inverseSurface,
            &QVColorScheme::onInverseSurface, &QVColorScheme::outline,
            &QVColorScheme::outlineVariant, &QVColorScheme::shadow, &QVColorScheme::scrim }) {
        r.*role = lerpColor(a.*role, b.*role, t);
    }
    return r;
}

QVTextTheme lerpTextTheme(const QVTextTheme &a, const QVTextTheme &b, double t)
{
    QVTextTheme r;
    for (QVTextStyle QVTextTheme::*style :
        { &QVTextTheme::displayLarge, &QVTextTheme::displayMedium, &QVTextTheme::displaySmall,
            &QVTextTheme::headlineLarge, &QVTextTheme::headlineMedium, &QVTextTheme::headlineSmall,
            &QVTextTheme::titleLarge, &QVTextTheme::titleMedium, &QVTextTheme::titleSmall,
            &QVTextTheme::bodyLarge, &QVTextTheme::bodyMedium, &QVTextTheme::bodySmall,
            &QVTextTheme::labelLarge, &QVTextTheme::labelMedium, &QVTextTheme::labelSmall }) {
        // Both styles exist, so the lerp always returns a value and the default only serves to
        // unwrap the optional. As r starts out empty, a style left out of the list would lose all
        // its settings.
        r.*style = QVTextStyle::lerp(a.*style, b.*style, t).value_or(QVTextStyle {});
    }
    return r;
}

QVStateColor lerpState(const QVStateColor &a, const QVStateColor &b, double t)
{
    // Each state is blended with the same state of the other side, without falling back to normal,
    // so a hover colour set in one theme only fades by itself.
    return { lerpColor(a.normal, b.normal, t), lerpColor(a.hovered, b.hovered, t),
        lerpColor(a.focused, b.focused, t), lerpColor(a.pressed, b.pressed, t),
        lerpColor(a.disabled, b.disabled, t) };
}

std::optional<QVButtonStyle> lerpButton(
    const std::optional<QVButtonStyle> &a, const std::optional<QVButtonStyle> &b, double t)
{
    // With a style on one side only there is nothing to blend with, so the whole optional switches
    // at t 0.5, possibly to no style at all. When both exist, the four colour groups blend and the
    // remaining settings switch.
    if (!a || !b) {
        return t < 0.5 ? a : b;
    }
    QVButtonStyle r = t < 0.5 ? *a : *b;
    r.backgroundColor = lerpState(a->backgroundColor, b->backgroundColor, t);
    r.foregroundColor = lerpState(a->foregroundColor, b->foregroundColor, t);
    r.iconColor = lerpState(a->iconColor, b->iconColor, t);
    r.overlayColor = lerpState(a->overlayColor, b->overlayColor, t);
    return r;
}

} // namespace

QVThemeData QVThemeData::lerp(const QVThemeData &a, const QVThemeData &b, double t)
{
    // Starting from the nearer theme means that a field not handled below still has a sensible
    // value and switches at t 0.5. A new field therefore works without an entry here, but it will
    // jump during a transition until it gets one.
    QVThemeData r = t < 0.5 ? a : b;
    r.colorScheme = lerpScheme(a.colorScheme, b.colorScheme, t);
    // Plain colours share one loop through member pointers. The optional colours of the component
    // themes cannot join it, as they need the overload that copes with an absent side.
    for (QColor QVThemeData::*colour : { &QVThemeData::primaryColor, &QVThemeData::primaryColorDark,
             &QVThemeData::primaryColorLight, &QVThemeData::highlightColor,
             &QVThemeData::disabledColor, &QVThemeData::scaffoldBackgroundColor,
             &QVThemeData::canvasColor, &QVThemeData::cardColor, &QVThemeData::dividerColor,
             &QVThemeData::hoverColor, &QVThemeData::focusColor, &QVThemeData::splashColor,
             &QVThemeData::hintColor, &QVThemeData::shadowColor,
             &QVThemeData::unselectedWidgetColor }) {
        r.*colour = lerpColor(a.*colour, b.*colour, t);
    }
    r.textTheme = lerpTextTheme(a.textTheme, b.textTheme, t);
    r.primaryTextTheme = lerpTextTheme(a.primaryTextTheme, b.primaryTextTheme, t);

    r.appBarTheme.backgroundColor =
        lerpColor(a.appBarTheme.backgroundColor, b.appBarTheme.backgroundColor, t);
    r.appBarTheme.foregroundColor =
        lerpColor(a.appBarTheme.foregroundColor, b.appBarTheme.foregroundColor, t);
    r.appBarTheme.iconColor = lerpColor(a.appBarTheme.iconColor, b.appBarTheme.iconColor, t);
    r.appBarTheme.actionsIconColor =
        lerpColor(a.appBarTheme.actionsIconColor, b.appBarTheme.actionsIconColor, t);
    // An absent height counts as 0 in lerpDouble, so a bar height of 56 set on one side only
    // passes through 28 at t 0.5.
    r.appBarTheme.toolbarHeight =
        lerpDouble(a.appBarTheme.toolbarHeight, b.appBarTheme.toolbarHeight, t);
    r.appBarTheme.titleTextStyle =
        QVTextStyle::lerp(a.appBarTheme.titleTextStyle, b.appBarTheme.titleTextStyle, t);
    r.drawerTheme.backgroundColor =
        lerpColor(a.drawerTheme.backgroundColor, b.drawerTheme.backgroundColor, t);
    r.dividerTheme.color = lerpColor(a.dividerTheme.color, b.dividerTheme.color, t);
    r.dialogTheme.backgroundColor =
        lerpColor(a.dialogTheme.backgroundColor, b.dialogTheme.backgroundColor, t);
    // Buttons go through lerpButton, so a style that only one theme defines appears or disappears
    // at t 0.5, unlike the optional colours around it, which fade.
    r.elevatedButtonTheme = lerpButton(a.elevatedButtonTheme, b.elevatedButtonTheme, t);
    r.filledButtonTheme = lerpButton(a.filledButtonTheme, b.filledButtonTheme, t);
    r.textButtonTheme = lerpButton(a.textButtonTheme, b.textButtonTheme, t);
    r.outlinedButtonTheme = lerpButton(a.outlinedButtonTheme, b.outlinedButtonTheme, t);
    r.iconTheme.color = lerpColor(a.iconTheme.color, b.iconTheme.color, t);
    r.iconTheme.size = lerpDouble(a.iconTheme.size, b.iconTheme.size, t);
    r.iconTheme.opacity = lerpDouble(a.iconTheme.opacity, b.iconTheme.opacity, t);
    r.snackBarTheme.backgroundColor =
        lerpColor(a.snackBarTheme.backgroundColor, b.snackBarTheme.backgroundColor, t);
    r.snackBarTheme.contentTextStyle =
        QVTextStyle::lerp(a.snackBarTheme.contentTextStyle, b.snackBarTheme.contentTextStyle, t);
    r.datePickerTheme.backgroundColor =
        lerpColor(a.datePickerTheme.backgroundColor, b.datePickerTheme.backgroundColor, t);
    r.floatingActionButtonTheme.backgroundColor =
        lerpColor(a.floatingActionButtonTheme.backgroundColor,
            b.floatingActionButtonTheme.backgroundColor, t);
    r.floatingActionButtonTheme.foregroundColor =
        lerpColor(a.floatingActionButtonTheme.foregroundColor,
            b.floatingActionButtonTheme.foregroundColor, t);
    r.tabBarTheme.indicatorColor =
        lerpColor(a.tabBarTheme.indicatorColor, b.tabBarTheme.indicatorColor, t);
    r.tabBarTheme.labelColor = lerpColor(a.tabBarTheme.labelColor, b.tabBarTheme.labelColor, t);
    r.tabBarTheme.unselectedLabelColor =
        lerpColor(a.tabBarTheme.unselectedLabelColor, b.tabBarTheme.unselectedLabelColor, t);
    r.tooltipTheme.padding = QVEdgeInsets::lerp(a.tooltipTheme.padding, b.tooltipTheme.padding, t);
    // A tooltip box present in only one theme grows or shrinks through QVBoxDecoration::scaled,
    // with its border, corners and shadows in step.
    r.tooltipTheme.decoration =
        QVBoxDecoration::lerp(a.tooltipTheme.decoration, b.tooltipTheme.decoration, t);
    r.tooltipTheme.textStyle =
        QVTextStyle::lerp(a.tooltipTheme.textStyle, b.tooltipTheme.textStyle, t);
    r.popupMenuTheme.color = lerpColor(a.popupMenuTheme.color, b.popupMenuTheme.color, t);
    r.popupMenuTheme.surfaceTintColor =
        lerpColor(a.popupMenuTheme.surfaceTintColor, b.popupMenuTheme.surfaceTintColor, t);
    r.listTileTheme.tileColor = lerpColor(a.listTileTheme.tileColor, b.listTileTheme.tileColor, t);
    r.listTileTheme.selectedTileColor =
        lerpColor(a.listTileTheme.selectedTileColor, b.listTileTheme.selectedTileColor, t);
    r.listTileTheme.selectedColor =
        lerpColor(a.listTileTheme.selectedColor, b.listTileTheme.selectedColor, t);
    r.listTileTheme.iconColor = lerpColor(a.listTileTheme.iconColor, b.listTileTheme.iconColor, t);
    r.listTileTheme.textColor = lerpColor(a.listTileTheme.textColor, b.listTileTheme.textColor, t);
    // Extensions blend themselves, so what happens to an entry found in one theme only is decided
    // there and not here.
    r.extensions = a.extensions.lerp(b.extensions, t);
    return r;
}

QColor QVThemeData::appBarForegroundColor() const
{
    // The bar's own colour wins and the scheme's onSurface is the fallback. appBarBackgroundColor
    // falls back to surface in the same way, so a theme that sets neither gets a matching pair;
    // one that sets a single colour has to make sure it suits the other's fallback.
    if (appBarTheme.foregroundColor) {
        return *appBarTheme.foregroundColor;
    }
    return colorScheme.onSurface;
}

QColor QVThemeData::appBarBackgroundColor() const
{
    if (appBarTheme.backgroundColor) {
        return *appBarTheme.backgroundColor;
    }
    return colorScheme.surface;
}

QColor QVThemeData::effectiveDividerColor() const
{
    // The divider theme overrides the general dividerColor, so drawing code should ask here
    // instead of reading either field directly.
    return dividerTheme.color.value_or(dividerColor);
}

} // namespace qv
