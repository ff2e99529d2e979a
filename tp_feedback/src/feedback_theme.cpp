/*
 * Derives the colours of the feedback overlay and hands them to the two consumers that need them:
 * the kit's theme and Qt's palette. The FeedbackThemeData constructor fills what the caller left
 * out in a fixed order, as the colour scheme and the drag handle depend on the brightness, which
 * may itself come from the sheet colour. toThemeData() and palette() then translate the finished
 * values without changing them. FeedbackTheme::of() finds the values in force for a widget by
 * climbing to the overlay above it.
 */
#include <pkg_colors/qv_color_extension.h>
#include <tp_feedback/feedback_overlay.h>
#include <tp_feedback/feedback_theme.h>

namespace qv {

namespace {

using ColorExtension::withAlpha;

} // namespace

// Solving the test for the luminance puts the limit near 0.337: white (1) gives 1.1025 and is
// light, black (0) gives 0.0025 and is dark. A value exactly at the limit counts as dark.
FeedbackBrightness estimateBrightnessForColor(const QColor &color)
{
    const double luminance = ColorExtension::relativeLuminance(color);
    return (luminance + 0.05) * (luminance + 0.05) > 0.15 ? FeedbackBrightness::light
                                                          : FeedbackBrightness::dark;
}

FeedbackColorScheme FeedbackColorScheme::standard(
    FeedbackBrightness brightness, const QColor &surface)
{
    // The text colours follow the brightness and not the surface passed in, so a caller has to
    // pass a surface that suits the brightness. The secondary pair is the same for both.
    FeedbackColorScheme s;
    s.brightness = brightness;
    s.surface = surface;
    s.secondary = QColor(0x03, 0xDA, 0xC6);
    s.onSecondary = Qt::black;
    if (brightness == FeedbackBrightness::dark) {
        s.primary = QColor(0xBB, 0x86, 0xFC);
        s.onPrimary = Qt::black;
        s.error = QColor(0xCF, 0x66, 0x79);
        s.onError = Qt::black;
        s.onSurface = Qt::white;
        s.background = QColor(0x12, 0x12, 0x12);
        s.onBackground = Qt::white;
    } else {
        s.primary = QColor(0x62, 0x00, 0xEE);
        s.onPrimary = Qt::white;
        s.error = QColor(0xB0, 0x00, 0x20);
        s.onError = Qt::white;
        s.onSurface = Qt::black;
        s.background = Qt::white;
        s.onBackground = Qt::black;
    }
    return s;
}

FeedbackColorScheme FeedbackColorScheme::fromKit(const QVColorScheme &scheme)
{
    FeedbackColorScheme s;
    // A kit brightness other than dark becomes light.
    s.brightness = scheme.brightness == QVBrightness::dark ? FeedbackBrightness::dark
                                                           : FeedbackBrightness::light;
    s.primary = scheme.primary;
    s.onPrimary = scheme.onPrimary;
    s.secondary = scheme.secondary;
    s.onSecondary = scheme.onSecondary;
    s.error = scheme.error;
    s.onError = scheme.onError;
    s.surface = scheme.surface;
    s.onSurface = scheme.onSurface;
    // The background pair is filled from the kit's surface pair, so both pairs are equal in a
    // scheme made here.
    s.background = scheme.surface;
    s.onBackground = scheme.onSurface;
    return s;
}

FeedbackThemeData::FeedbackThemeData(const FeedbackThemeArgs &args)
    : background(args.background.value_or(QColor(0x9E, 0x9E, 0x9E)))
    , feedbackSheetColor(args.feedbackSheetColor.value_or(QColor(0xFA, 0xFA, 0xFA)))
    , penColors { QColor(0xF4, 0x43, 0x36), QColor(0x4C, 0xAF, 0x50), QColor(0x21, 0x96, 0xF3),
        QColor(0xFF, 0xEB, 0x3B) }
    , bottomSheetDescriptionColor(args.bottomSheetDescriptionColor.value_or(QColor(Qt::black)))
{
    // Has to come first: the handle colour and the default scheme below read the brightness. A
    // brightness given by the caller wins over the estimate from the sheet.
    brightness = args.brightness.value_or(estimateBrightnessForColor(feedbackSheetColor));
    dragHandleColor = args.dragHandleColor.value_or(brightness == FeedbackBrightness::dark
            ? withAlpha(Qt::black, 0x42)
            : withAlpha(Qt::white, 0x61));
    // The page background serves as the surface of the default scheme; the sheet has its own
    // colour in feedbackSheetColor.
    colorScheme = args.colorScheme.value_or(FeedbackColorScheme::standard(brightness, background));
    // Judged by the sheet's colour again and not by `brightness`, which the caller may have set
    // differently: on a light sheet the typed text stays black even if the brightness given is
    // dark.
    textInputColor = estimateBrightnessForColor(feedbackSheetColor) == FeedbackBrightness::dark
        ? colorScheme.onBackground
        : QColor(Qt::black);
}

FeedbackThemeData FeedbackThemeData::dark()
{
    // Designated initialisers must keep the order in which FeedbackThemeArgs declares its fields.
    // No scheme is given, so the constructor builds the standard dark one, and the dark sheet
    // takes its white onBackground for typed text.
    return FeedbackThemeData({ .background = QColor(0x61, 0x61, 0x61),
        .bottomSheetDescriptionColor = QColor(Qt::white),
        .brightness = FeedbackBrightness::dark,
        .dragHandleColor = withAlpha(Qt::white, 0x61),
        .feedbackSheetColor = QColor(0x30, 0x30, 0x30) });
}

QVThemeData FeedbackThemeData::toThemeData() const
{
    const bool dark = brightness == FeedbackBrightness::dark;
    // Starts from a complete standard theme, so fields not assigned below keep values that fit the
    // brightness.
    QVThemeData theme = QVThemeData::standard(dark ? QVBrightness::dark : QVBrightness::light);
    QVColorScheme &s = theme.colorScheme;
    s.primary = colorScheme.primary;
    s.onPrimary = colorScheme.onPrimary;
    s.secondary = colorScheme.secondary;
    s.onSecondary = colorScheme.onSecondary;
    s.error = colorScheme.error;
    s.onError = colorScheme.onError;
    s.surface = colorScheme.surface;
    s.onSurface = colorScheme.onSurface;
    theme.primaryColor = colorScheme.primary;
    // Cards take the sheet's colour, while the scheme's surface, assigned above, is the page
    // background by default.
    theme.cardColor = feedbackSheetColor;
    theme.canvasColor = colorScheme.background;
    theme.scaffoldBackgroundColor = colorScheme.background;
    // Labels and icons of the controls: white on a dark card, black at 87 % on a light one;
    // disabled ones and dividers at 38 % and 12 %.
    theme.iconTheme.color = dark ? QColor(Qt::white) : withAlpha(Qt::black, 0xDE);
    theme.disabledColor = dark ? withAlpha(Qt::white, 0x61) : withAlpha(Qt::black, 0x61);
    theme.dividerColor = dark ? withAlpha(Qt::white, 0x1F) : withAlpha(Qt::black, 0x1F);
    theme.dividerTheme.color.reset();
    return theme;
}

QPalette FeedbackThemeData::palette() const
{
    QPalette p;
    // Each group is set explicitly, or inactive and disabled widgets would fall back to the
    // default palette's colours. All three get the same values, so disabled widgets are not dimmed
    // by this palette.
    for (auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        p.setColor(group, QPalette::Window, feedbackSheetColor);
        p.setColor(group, QPalette::Base, feedbackSheetColor);
        p.setColor(group, QPalette::Button, feedbackSheetColor);
        p.setColor(group, QPalette::WindowText, bottomSheetDescriptionColor);
        p.setColor(group, QPalette::Text, textInputColor);
        p.setColor(group, QPalette::ButtonText, activeModeColor);
        p.setColor(group, QPalette::Highlight, colorScheme.primary);
        p.setColor(group, QPalette::HighlightedText, colorScheme.onPrimary);
        p.setColor(group, QPalette::PlaceholderText,
            withAlpha(brightness == FeedbackBrightness::dark ? Qt::white : Qt::black, 0x61));
    }
    return p;
}

FeedbackThemeData FeedbackTheme::of(const QWidget *context)
{
    // The search starts at the widget itself, so an overlay passed as context finds its own theme.
    // A null context or a chain without an overlay ends in the default theme. The result is a copy
    // that does not follow later theme changes.
    for (const QWidget *w = context; w; w = w->parentWidget()) {
        if (auto *overlay = qobject_cast<const FeedbackOverlay *>(w)) {
            return overlay->themeData();
        }
    }
    return FeedbackThemeData();
}

} // namespace qv
