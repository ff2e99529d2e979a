#pragma once

#include <pkg_themes/qv_theme_data.h>

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

namespace qv {

// The colours that the controls paint where a colour as designed could not be read on what it
// stands on. Each was mended alone, in the mode where it failed: the nearest colour of the same
// hue (ColorExtension::nearestWithContrast) that reaches 4.5:1 for text, 3:1 for icons, control
// parts and large text; a hint takes the theme's hint colour. Everything else keeps its colour.
// The controls call these functions, and readableColorTable() lists every pair with the colours
// that are really painted, so its test measures what the user sees.
namespace QVReadableColors {

inline constexpr double kText = 4.5;
inline constexpr double kGraphic = 3.0;

// What the log and the task bar stand on: the dialog background (the surface when unset).
QColor logBackground(const QVThemeData &theme);

// The log's time column (#DC3545; lighter on a dark panel).
QColor logTime(const QVThemeData &theme);

// Warning lines (#FFC107; darker on a light panel).
QColor logWarning(const QVThemeData &theme);

// Info lines (#2196F3; lighter on a dark panel).
QColor logInfo(const QVThemeData &theme);

// Error lines (#DC3545), ok lines (#198754) and lines of unknown severity (#FF0000): each
// lighter on a dark panel, where the colour as designed stands at about 2:1.
QColor logError(const QVThemeData &theme);
QColor logOk(const QVThemeData &theme);
QColor logUnknown(const QVThemeData &theme);

// The task bar's background: the primary colour at 28 % over the log's background.
QColor taskBarBackground(const QVThemeData &theme);

// The crumb row's text on the task bar (the on-secondary colour, darkened on a light bar).
QColor crumbText(const QVThemeData &theme);

// A tooltip's box and its text (white text turns dark grey on the light box of a dark theme).
QColor tooltipBox(const QVThemeData &theme);
QColor tooltipText(const QVThemeData &theme);

// The waiting animation's colour: black at 12 % on a light page, a grey that can be seen on a
// dark one.
QColor waitingAnimation(const QVThemeData &theme);

// The footer's build and version line: grey #9E9E9E as designed, on a light page the nearest
// grey that can be read.
QColor footerText(const QVThemeData &theme);

// A spinner's colour (the gear of the progress box): the theme's primary colour, in a dark theme
// lifted as its icons are, to a grey that can be seen on the page.
QColor spinner(const QVThemeData &theme);

// The empty file selector's hint: the theme's hint colour.
QColor selectorHint(const QVThemeData &theme);

// The colour in which the file selector shows a chosen file's name.
QColor selectorText(const QVThemeData &theme);

// The failed-application screen: its red box, its white text and its links.
QColor failedBox();
QColor failedText();
QColor failedLink();

// The language picker's entry while it cannot be changed: the entry's colour faded towards the
// bar until only 3:1 against the bar remain, so it reads as off and can still be read.
QColor disabledEntry(const QColor &enabled, const QColor &bar);

// The queue list: its white box, the row backgrounds and the texts on them (black on the white
// box of a dark theme, whose own text colour is white).
QColor queueBox();
QColor queueRowBackground(const QVThemeData &theme, int row, bool selected);
QColor queueTitle(const QVThemeData &theme);
QColor queueSelectedText(const QVThemeData &theme);

// The scroll bar: its track over the page and its thumb, both always shown.
QColor scrollTrack(const QVThemeData &theme, const QColor &page);
QColor scrollThumb(const QVThemeData &theme, const QColor &page);

} // namespace QVReadableColors

// One mended pair: what was designed, what is painted and on what.
struct QVReadablePair
{
    QString name;
    QVBrightness mode;
    QColor designed; // the colour as designed, as it showed on `background`
    QColor painted; // the colour the control paints now
    QColor background; // what it stands on (opaque)
    double required; // the ratio it must reach
    // A colour it must stand apart from (a hint from the text it stands for, a disabled entry
    // from the enabled one), and by how much.
    std::optional<QColor> apartFrom {};
    double apartBy = 1;
};

// Every mended pair of the application's theme (light and dark), as the controls paint it.
std::vector<QVReadablePair> readableColorTable();

} // namespace qv
