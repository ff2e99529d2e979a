/*
 * Chooses the colours in which parts of the window are drawn, starting from a designed colour and
 * moving it only where it has to reach a contrast ratio against its background. Most functions
 * correct one brightness and return the designed colour unchanged in the other. The log colours
 * are measured against logBackground, and taskBarBackground is mixed on top of that same panel, so
 * a change to the panel colour carries through to log lines, crumbs and the task bar together.
 * readableColorTable gathers designed and chosen colours of one light and one dark theme beside
 * the background and ratio each is meant for.
 */
#include <pkg_colors/qv_color_extension.h>
#include <pkg_themes/qv_readable_colors.h>
#include <pkg_themes/themes/theme_quarn_velmstad.h>

namespace qv {

namespace QVReadableColors {

namespace {

using ColorExtension::contrastRatio;
using ColorExtension::nearestWithContrast;
using ColorExtension::over;
using ColorExtension::withOpacity;

const QColor kRed(0xDC, 0x35, 0x45);
const QColor kAmber(0xFF, 0xC1, 0x07);
const QColor kBlue(0x21, 0x96, 0xF3);
const QColor kGreen(0x19, 0x87, 0x54);
const QColor kPureRed(0xFF, 0x00, 0x00);
const QColor kFailedRed(0xF4, 0x43, 0x36);
const QColor kFailedYellow(0xFF, 0xEB, 0x3B);
const QColor kPlaceholder(0xDC, 0xDC, 0xDC);

bool isDark(const QVThemeData &theme)
{
    return theme.brightness() == QVBrightness::dark;
}

QColor textColor(const QVThemeData &theme)
{
    return theme.textTheme.bodyMedium.color.value_or(theme.colorScheme.onSurface);
}

// The opaque colour between `background` (opacity 0) and `color` (opacity 1) with the least
// opacity that reaches `ratio` against `background`; `color` itself when none does.
QColor faintestReaching(const QColor &color, const QColor &background, double ratio)
{
    // Contrast is measured on the mixed colour, since that is what ends up on screen. The
    // whole-number counter gives at most 100 tries and lands exactly on full opacity at the last
    // one.
    for (int percent = 1; percent <= 100; ++percent) {
        const QColor candidate = over(withOpacity(color, percent / 100.0), background);
        if (contrastRatio(candidate, background) >= ratio) {
            return candidate;
        }
    }
    return over(color, background);
}

// A log colour as designed, or, on the dark panel where it cannot be read, the nearest of its
// hue that can.
QColor readableOnDarkPanel(const QColor &designed, const QVThemeData &theme)
{
    // A light theme gets the designed colour without any contrast check; only the dark panel
    // triggers the search.
    return isDark(theme) ? nearestWithContrast(designed, logBackground(theme), kText) : designed;
}

} // namespace

QColor logBackground(const QVThemeData &theme)
{
    return theme.dialogTheme.backgroundColor.value_or(theme.colorScheme.surface);
}

QColor logTime(const QVThemeData &theme)
{
    return readableOnDarkPanel(kRed, theme);
}

QColor logWarning(const QVThemeData &theme)
{
    // The cases are the reverse of the other log colours: amber is kept on a dark panel and
    // corrected on a light one.
    return isDark(theme) ? kAmber : nearestWithContrast(kAmber, logBackground(theme), kText);
}

QColor logInfo(const QVThemeData &theme)
{
    return readableOnDarkPanel(kBlue, theme);
}

QColor logError(const QVThemeData &theme)
{
    return readableOnDarkPanel(kRed, theme);
}

QColor logOk(const QVThemeData &theme)
{
    return readableOnDarkPanel(kGreen, theme);
}

QColor logUnknown(const QVThemeData &theme)
{
    return readableOnDarkPanel(kPureRed, theme);
}

QColor taskBarBackground(const QVThemeData &theme)
{
    // The 28 % tint is mixed with the panel here, so callers such as crumbText can measure
    // contrast against the resulting colour instead of a translucent one.
    return over(withOpacity(theme.colorScheme.primary, 0.28), logBackground(theme));
}

QColor crumbText(const QVThemeData &theme)
{
    const QColor given = theme.colorScheme.onSecondary;
    return isDark(theme) ? given : nearestWithContrast(given, taskBarBackground(theme), kText);
}

QColor tooltipBox(const QVThemeData &theme)
{
    // A default-constructed QColor is invalid, so a scheme that leaves onSurfaceVariant unset
    // falls back to onSurface. tooltipText measures against this same box.
    return theme.colorScheme.onSurfaceVariant.isValid() ? theme.colorScheme.onSurfaceVariant
                                                        : theme.colorScheme.onSurface;
}

QColor tooltipText(const QVThemeData &theme)
{
    QColor given = isDark(theme) ? QColor(Qt::black) : QColor(Qt::white);
    // The theme's own tooltip colour replaces the black or white default before the contrast step,
    // so on a dark theme it is corrected as well.
    if (theme.tooltipTheme.textStyle && theme.tooltipTheme.textStyle->color) {
        given = *theme.tooltipTheme.textStyle->color;
    }
    return isDark(theme) ? nearestWithContrast(given, tooltipBox(theme), kText) : given;
}

QColor waitingAnimation(const QVThemeData &theme)
{
    const QColor given = ColorExtension::withAlpha(Qt::black, 31); // 12 %
    // The light theme gets the translucent black itself, which the drawing code still has to
    // blend. The dark branch mixes it with the page first, because contrast is measured between
    // the colours as seen.
    if (!isDark(theme)) {
        return given;
    }
    const QColor page = theme.scaffoldBackgroundColor;
    return nearestWithContrast(over(given, page), page, kGraphic);
}

QColor footerText(const QVThemeData &theme)
{
    const QColor designed(0x9E, 0x9E, 0x9E);
    return isDark(theme) ? designed
                         : nearestWithContrast(designed, theme.scaffoldBackgroundColor, kText);
}

QColor spinner(const QVThemeData &theme)
{
    // A dark theme takes its icon colour and uses primaryColor only when no icon colour is set; a
    // light theme uses primaryColor directly.
    return isDark(theme) ? theme.iconTheme.color.value_or(theme.primaryColor) : theme.primaryColor;
}

QColor selectorHint(const QVThemeData &theme)
{
    return theme.hintColor;
}

QColor selectorText(const QVThemeData &theme)
{
    return textColor(theme);
}

QColor failedBox()
{
    return kFailedRed;
}

QColor failedText()
{
    return Qt::white;
}

QColor failedLink()
{
    // Both colours are constants, so the link looks the same in every theme and depends only on
    // failedBox keeping kFailedRed.
    return nearestWithContrast(kFailedYellow, kFailedRed, kText);
}

QColor disabledEntry(const QColor &enabled, const QColor &bar)
{
    return faintestReaching(enabled, bar, kGraphic);
}

QColor queueBox()
{
    return Qt::white;
}

QColor queueRowBackground(const QVThemeData &theme, int row, bool selected)
{
    // Selection is tested before the stripes, so a selected row looks the same whether its index
    // is odd or even.
    if (selected) {
        return over(
            withOpacity(theme.tabBarTheme.indicatorColor.value_or(theme.colorScheme.primary), 0.25),
            queueBox());
    }
    // Row 0 gets the 15 % primary tint and row 1 the 5 % secondary tint, both mixed over the white
    // box and not over the page.
    return row % 2 == 1 ? over(withOpacity(theme.colorScheme.secondary, 0.05), queueBox())
                        : over(withOpacity(theme.colorScheme.primary, 0.15), queueBox());
}

QColor queueTitle(const QVThemeData &theme)
{
    // The text colour of the page; on the white box of a dark theme it would be white on white.
    const QColor given = ColorExtension::mostContrastingBlackOrWhite(theme.canvasColor);
    // A light canvas gives black, which is kept. A dark canvas gives white, whose contrast with
    // the white box is only 1, so the choice is made again from the box itself.
    return contrastRatio(given, queueBox()) >= kText
        ? given
        : ColorExtension::mostContrastingBlackOrWhite(queueBox());
}

QColor queueSelectedText(const QVThemeData &theme)
{
    return isDark(theme) ? queueTitle(theme) : theme.colorScheme.primary;
}

QColor scrollTrack(const QVThemeData &theme, const QColor &page)
{
    return over(withOpacity(textColor(theme), 0.08), page);
}

QColor scrollThumb(const QVThemeData &theme, const QColor &page)
{
    // The thumb is measured against the track, which already holds 8 % of the same text colour, so
    // it ends up stronger than one measured against the bare page.
    return faintestReaching(textColor(theme), scrollTrack(theme, page), kGraphic);
}

} // namespace QVReadableColors

std::vector<QVReadablePair> readableColorTable()
{
    using namespace QVReadableColors;
    using ColorExtension::over;
    using ColorExtension::withOpacity;
    // The references point into the themes held by the shared instance, so nothing is copied. The
    // dark theme must have an icon colour set, because the first row dereferences it.
    const QVThemeData &light = *ThemeQuarnVelmstad::instance().light();
    const QVThemeData &dark = *ThemeQuarnVelmstad::instance().dark();
    // These two names stand for the page backgrounds of the dark and the light theme; the values
    // come from the themes and need not be pure black or white.
    const QColor black = dark.scaffoldBackgroundColor;
    const QColor white = light.scaffoldBackgroundColor;
    const auto dm = QVBrightness::dark;
    const auto lm = QVBrightness::light;
    const QColor appBarLight = light.appBarBackgroundColor();
    const QColor appBarDark = dark.appBarBackgroundColor();
    // Each row gives a label, the brightness, the designed colour, the colour in use, its
    // background and the ratio wanted. Some rows add a second colour with its own ratio: the
    // scroll thumb, for instance, is paired with the track and then with the panel.
    return {
        { QStringLiteral("icon buttons on the page"), dm,
            ColorExtension::monochrome(QColor(0x00, 0x5C, 0xB2)), *dark.iconTheme.color, black,
            kGraphic },
        { QStringLiteral("tooltip text on its box"), dm, Qt::white, tooltipText(dark),
            tooltipBox(dark), kText },
        { QStringLiteral("footer's build line"), lm, QColor(0x9E, 0x9E, 0x9E), footerText(light),
            white, kText },
        { QStringLiteral("progress box's gear"), dm, dark.primaryColor, spinner(dark),
            ColorExtension::darken(dark.colorScheme.primaryContainer, 30), kGraphic },
        { QStringLiteral("waiting animation on the page"), dm,
            over(ColorExtension::withAlpha(Qt::black, 31), black),
            over(waitingAnimation(dark), black), black, kGraphic },
        { QStringLiteral("empty file selector's hint"), lm, kPlaceholder, selectorHint(light),
            white, kText },
        { QStringLiteral("empty file selector's hint"), dm, kPlaceholder,
            over(selectorHint(dark), black), black, kText, selectorText(dark), 2.0 },
        { QStringLiteral("crumb row on the task bar"), lm, light.colorScheme.onSecondary,
            crumbText(light), taskBarBackground(light), kText },
        { QStringLiteral("log warning lines"), lm, kAmber, logWarning(light), logBackground(light),
            kText },
        { QStringLiteral("log time column"), dm, kRed, logTime(dark), logBackground(dark), kText },
        { QStringLiteral("log info lines"), dm, kBlue, logInfo(dark), logBackground(dark), kText },
        { QStringLiteral("log error lines"), dm, kRed, logError(dark), logBackground(dark), kText },
        { QStringLiteral("log ok lines"), dm, kGreen, logOk(dark), logBackground(dark), kText },
        { QStringLiteral("log lines of unknown severity"), dm, kPureRed, logUnknown(dark),
            logBackground(dark), kText },
        { QStringLiteral("failed application's links"), lm, kFailedYellow, failedLink(),
            failedBox(), kText },
        { QStringLiteral("language picker's disabled entry"), lm, kPlaceholder,
            disabledEntry(light.appBarForegroundColor(), appBarLight), appBarLight, kGraphic,
            light.appBarForegroundColor(), 2.0 },
        { QStringLiteral("language picker's disabled entry"), dm, kPlaceholder,
            disabledEntry(dark.appBarForegroundColor(), appBarDark), appBarDark, kGraphic,
            dark.appBarForegroundColor(), 2.0 },
        { QStringLiteral("queue list's titles on the white box"), dm,
            ColorExtension::mostContrastingBlackOrWhite(dark.canvasColor), queueTitle(dark),
            queueRowBackground(dark, 0, false), kText },
        { QStringLiteral("queue list's selected row"), dm,
            ColorExtension::mostContrastingBlackOrWhite(dark.canvasColor), queueSelectedText(dark),
            queueRowBackground(dark, 1, true), kText },
        { QStringLiteral("scroll bar's thumb on its track"), dm, QColor(0x1E, 0x1E, 0x1E),
            scrollThumb(dark, logBackground(dark)), scrollTrack(dark, logBackground(dark)),
            kGraphic, logBackground(dark), kGraphic },
    };
}

} // namespace qv
