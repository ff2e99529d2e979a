#pragma once

#include <pkg_themes/qv_theme_data.h>

#include <QColor>
#include <QList>
#include <QPalette>

#include <optional>

class QWidget;

namespace qv {

enum class FeedbackBrightness { light, dark };

// The brightness a colour reads as: dark colours want light text on them and the other way
// round (relative luminance against a fixed threshold).
FeedbackBrightness estimateBrightnessForColor(const QColor &color);

// The colour set of the feedback overlay's controls and sheet.
struct FeedbackColorScheme
{
    FeedbackBrightness brightness = FeedbackBrightness::light;
    QColor primary;
    QColor onPrimary;
    QColor secondary;
    QColor onSecondary;
    QColor error;
    QColor onError;
    QColor surface;
    QColor onSurface;
    QColor background;
    QColor onBackground;

    // The standard scheme for `brightness` with `surface` in place of its own surface colour.
    static FeedbackColorScheme standard(FeedbackBrightness brightness, const QColor &surface);

    // The colours of a kit theme's scheme (its surface colours stand for the background ones),
    // as the shell hands the brand's light scheme to the overlay.
    static FeedbackColorScheme fromKit(const QVColorScheme &scheme);

    bool operator==(const FeedbackColorScheme &) const = default;
};

// The optional arguments of FeedbackThemeData; every field left empty takes its default.
struct FeedbackThemeArgs
{
    std::optional<QColor> background = std::nullopt;
    std::optional<QColor> bottomSheetDescriptionColor = std::nullopt;
    std::optional<FeedbackBrightness> brightness = std::nullopt;
    std::optional<FeedbackColorScheme> colorScheme = std::nullopt;
    std::optional<QColor> dragHandleColor = std::nullopt;
    std::optional<QColor> feedbackSheetColor = std::nullopt;
};

// The look of the feedback overlay, independent of the application's own theme: a light
// default and a dark preset. Text styles inherit everything but their colour, so only the
// colour is kept.
class FeedbackThemeData
{
public:
    explicit FeedbackThemeData(const FeedbackThemeArgs &args = {});

    // The dark preset: grey 700 around the application, a #303030 sheet and white texts.
    static FeedbackThemeData dark();

    FeedbackBrightness brightness;
    QColor background;
    QColor feedbackSheetColor;
    double sheetHeightFraction = 0.25;
    QColor activeModeColor = QColor(0x21, 0x96, 0xF3);
    QList<QColor> penColors;
    QColor bottomSheetDescriptionColor;
    // The note field's text: black on a light sheet, and the scheme's text colour on a dark one
    // (black on #303030 cannot be read).
    QColor textInputColor;
    bool sheetDraggable = true;
    QColor dragHandleColor;
    FeedbackColorScheme colorScheme;

    // The kit's theme value that the overlay's controls and sheet paint from: the standard
    // theme for `brightness` with this scheme's colours and the sheet colour as card colour.
    // The application inside the overlay keeps its own theme.
    QVThemeData toThemeData() const;

    // A palette for the overlay's own widgets: the sheet colour as window and base, the
    // scheme's texts, the active-mode colour as button text.
    QPalette palette() const;

    bool operator==(const FeedbackThemeData &) const = default;
};

// Finds the feedback theme in force for a widget of the overlay.
class FeedbackTheme
{
public:
    // The theme of the nearest feedback overlay at or above `context`; the light defaults when
    // there is none.
    static FeedbackThemeData of(const QWidget *context);
};

} // namespace qv
