#pragma once

#include <pkg_themes/qv_theme_extension.h>

#include <QColor>
#include <QFont>
#include <QMarginsF>
#include <QPalette>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

class QPainter;
class QRectF;

namespace qv {

// Whether a colour scheme is light (dark content on light surfaces) or dark.
enum class QVBrightness { light, dark };

// Which of an application's two theme data is shown: the one that fits the system's brightness,
// the light one or the dark one.
enum class QVThemeMode { system, light, dark };

// "system", "light" or "dark".
QString themeModeName(QVThemeMode mode);

// The mode of that name, exactly as themeModeName() writes it; none for any other text.
std::optional<QVThemeMode> themeModeFromName(const QString &name);

// Space around the four sides of a box, in logical pixels.
struct QVEdgeInsets
{
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    static QVEdgeInsets all(double value) { return { value, value, value, value }; }

    static QVEdgeInsets symmetric(double vertical, double horizontal)
    {
        return { horizontal, vertical, horizontal, vertical };
    }

    static QVEdgeInsets only(double left, double top, double right, double bottom)
    {
        return { left, top, right, bottom };
    }

    QMarginsF toMargins() const { return { left, top, right, bottom }; }

    QVEdgeInsets scaled(double factor) const;

    // Side by side; an absent side counts as no space (so it scales the other by t or 1 - t).
    static std::optional<QVEdgeInsets> lerp(
        const std::optional<QVEdgeInsets> &a, const std::optional<QVEdgeInsets> &b, double t);

    bool operator==(const QVEdgeInsets &) const = default;
};

// One border line: its colour and width.
struct QVBorderSide
{
    QColor color = QColor(0, 0, 0);
    double width = 1;

    bool operator==(const QVBorderSide &) const = default;
};

// The radii of a box's four corners.
struct QVBorderRadius
{
    double topLeft = 0;
    double topRight = 0;
    double bottomLeft = 0;
    double bottomRight = 0;

    static QVBorderRadius all(double radius) { return { radius, radius, radius, radius }; }

    bool operator==(const QVBorderRadius &) const = default;
};

// A shadow cast by a box.
struct QVBoxShadow
{
    QColor color = QColor(0, 0, 0);
    QPointF offset {};
    double blurRadius = 0;
    double spreadRadius = 0;

    bool operator==(const QVBoxShadow &) const = default;
};

// How a box is painted: fill, one border for all four sides, corner rounding and shadows.
// Absent parts are not painted; an absent radius means square corners without any rounding.
struct QVBoxDecoration
{
    std::optional<QColor> color {};
    std::optional<QVBorderSide> border {};
    std::optional<QVBorderRadius> borderRadius {};
    std::vector<QVBoxShadow> boxShadow {};

    // Paints the shadows, the fill and the border into `rect` (logical pixels).
    void paint(QPainter *painter, const QRectF &rect) const;

    // The decoration with its colours' alpha, widths, radii and shadows scaled by `factor`.
    QVBoxDecoration scaled(double factor) const;

    // Part by part; an absent decoration takes part as the other one scaled to nothing.
    static std::optional<QVBoxDecoration> lerp(
        const std::optional<QVBoxDecoration> &a, const std::optional<QVBoxDecoration> &b, double t);

    bool operator==(const QVBoxDecoration &) const = default;
};

// A rectangle with rounded corners and an optional border line, the shape of buttons and
// dialogs.
struct QVRoundedShape
{
    double radius = 0;
    std::optional<QVBorderSide> side {};

    bool operator==(const QVRoundedShape &) const = default;
};

// A text style; every part is optional and merges over the surrounding style.
struct QVTextStyle
{
    std::optional<QColor> color {};
    std::optional<double> fontSize {}; // logical pixels
    std::optional<int> fontWeight {}; // 100 .. 900, 400 regular, 700 bold
    std::optional<bool> italic {};
    std::optional<QString> fontFamily {};
    std::optional<double> letterSpacing {};
    std::optional<double> height {}; // line height as a multiple of the font size

    // This style with every part that `other` sets taken from `other`.
    QVTextStyle merge(const QVTextStyle &other) const;

    // The same as merge(); the name the theme code reads best with.
    QVTextStyle copyWith(const QVTextStyle &changes) const { return merge(changes); }

    // `base` with this style's family, size (in pixels), weight, italic and letter spacing.
    QFont font(const QFont &base = QFont()) const;

    // Colours and sizes interpolated; the other parts switch from `a` to `b` at t = 0.5. An
    // absent style takes part with its colour scaled to nothing.
    static std::optional<QVTextStyle> lerp(
        const std::optional<QVTextStyle> &a, const std::optional<QVTextStyle> &b, double t);

    bool operator==(const QVTextStyle &) const = default;
};

// The fifteen text styles of a theme, from the largest display style to the smallest label.
struct QVTextTheme
{
    QVTextStyle displayLarge {};
    QVTextStyle displayMedium {};
    QVTextStyle displaySmall {};
    QVTextStyle headlineLarge {};
    QVTextStyle headlineMedium {};
    QVTextStyle headlineSmall {};
    QVTextStyle titleLarge {};
    QVTextStyle titleMedium {};
    QVTextStyle titleSmall {};
    QVTextStyle bodyLarge {};
    QVTextStyle bodyMedium {};
    QVTextStyle bodySmall {};
    QVTextStyle labelLarge {};
    QVTextStyle labelMedium {};
    QVTextStyle labelSmall {};

    // Every style with `color` set.
    QVTextTheme apply(const QColor &color) const;

    bool operator==(const QVTextTheme &) const = default;
};

// The colour roles of a theme.
struct QVColorScheme
{
    QVBrightness brightness = QVBrightness::light;
    QColor primary {};
    QColor onPrimary {};
    QColor primaryContainer {};
    QColor onPrimaryContainer {};
    QColor inversePrimary {};
    QColor secondary {};
    QColor onSecondary {};
    QColor secondaryContainer {};
    QColor onSecondaryContainer {};
    QColor tertiary {};
    QColor onTertiary {};
    QColor tertiaryContainer {};
    QColor onTertiaryContainer {};
    QColor error {};
    QColor onError {};
    QColor errorContainer {};
    QColor onErrorContainer {};
    QColor surface {};
    QColor onSurface {};
    QColor surfaceVariant {};
    QColor onSurfaceVariant {};
    QColor surfaceTint {};
    QColor surfaceContainer {};
    QColor inverseSurface {};
    QColor onInverseSurface {};
    QColor outline {};
    QColor outlineVariant {};
    QColor shadow {};
    QColor scrim {};

    // The standard scheme of the kit's controls for that brightness.
    static QVColorScheme standard(QVBrightness brightness);

    // A scheme generated from one seed colour: tones of the seed's hue for the primary roles,
    // of a calmer neighbouring hue for the secondary and tertiary roles.
    static QVColorScheme fromSeed(const QColor &seed, QVBrightness brightness);

    bool operator==(const QVColorScheme &) const = default;
};

// States of a control that a state-dependent colour tells apart.
enum class QVWidgetState { hovered = 1, focused = 2, pressed = 4, disabled = 8 };
using QVWidgetStates = int; // a combination of QVWidgetState values

// A colour that depends on the control's state. resolve() takes the first set colour of:
// disabled (when disabled), pressed (when pressed), hovered (when hovered), focused (when
// focused), normal.
struct QVStateColor
{
    std::optional<QColor> normal {};
    std::optional<QColor> hovered {};
    std::optional<QColor> focused {};
    std::optional<QColor> pressed {};
    std::optional<QColor> disabled {};

    static QVStateColor all(const QColor &color) { return { color, {}, {}, {}, {} }; }

    std::optional<QColor> resolve(QVWidgetStates states) const;

    bool isSet() const { return normal || hovered || focused || pressed || disabled; }

    bool operator==(const QVStateColor &) const = default;
};

// How the theme dresses one kind of button. Absent parts are the control's own default.
struct QVButtonStyle
{
    QVStateColor backgroundColor {};
    QVStateColor foregroundColor {};
    QVStateColor iconColor {};
    QVStateColor overlayColor {};
    std::optional<QVEdgeInsets> padding {};
    std::optional<Qt::CursorShape> enabledCursor {};
    std::optional<Qt::CursorShape> disabledCursor {};
    std::optional<QVRoundedShape> shape {}; // absent: the control's own shape
    std::optional<QVBorderSide> side {}; // an outline drawn along the shape
    std::optional<QSizeF> minimumSize {};

    bool operator==(const QVButtonStyle &) const = default;
};

struct QVAppBarTheme
{
    std::optional<QColor> backgroundColor {};
    std::optional<QColor> foregroundColor {};
    std::optional<QColor> iconColor {};
    std::optional<QColor> actionsIconColor {};
    std::optional<bool> centerTitle {};
    std::optional<double> toolbarHeight {};
    std::optional<QVTextStyle> titleTextStyle {};

    bool operator==(const QVAppBarTheme &) const = default;
};

struct QVDrawerTheme
{
    std::optional<QColor> backgroundColor {};
    // True: the drawer's shape is a border without sides (square, no line).
    std::optional<bool> shapeWithoutSides {};

    bool operator==(const QVDrawerTheme &) const = default;
};

struct QVDividerTheme
{
    std::optional<QColor> color {};
    std::optional<double> thickness {};
    std::optional<double> space {};

    bool operator==(const QVDividerTheme &) const = default;
};

struct QVDialogTheme
{
    std::optional<QColor> backgroundColor {};
    std::optional<QVRoundedShape> shape {};

    bool operator==(const QVDialogTheme &) const = default;
};

struct QVIconTheme
{
    std::optional<QColor> color {};
    std::optional<double> size {};
    std::optional<double> opacity {};

    bool operator==(const QVIconTheme &) const = default;
};

struct QVSnackBarTheme
{
    std::optional<QColor> backgroundColor {};
    std::optional<QVTextStyle> contentTextStyle {};

    bool operator==(const QVSnackBarTheme &) const = default;
};

struct QVDatePickerTheme
{
    std::optional<QColor> backgroundColor {};
    std::optional<QVRoundedShape> shape {};
    QVStateColor todayForegroundColor {};

    bool operator==(const QVDatePickerTheme &) const = default;
};

struct QVFloatingActionButtonTheme
{
    std::optional<QColor> backgroundColor {};
    std::optional<QColor> foregroundColor {};
    std::optional<Qt::CursorShape> mouseCursor {};

    bool operator==(const QVFloatingActionButtonTheme &) const = default;
};

struct QVTabBarTheme
{
    std::optional<QColor> indicatorColor {};
    std::optional<QColor> labelColor {};
    std::optional<QColor> unselectedLabelColor {};

    bool operator==(const QVTabBarTheme &) const = default;
};

struct QVTooltipTheme
{
    std::optional<QVEdgeInsets> padding {};
    std::optional<QVBoxDecoration> decoration {};
    std::optional<QVTextStyle> textStyle {};

    bool operator==(const QVTooltipTheme &) const = default;
};

struct QVPopupMenuTheme
{
    std::optional<QColor> color {};
    std::optional<QColor> surfaceTintColor {};

    bool operator==(const QVPopupMenuTheme &) const = default;
};

struct QVListTileTheme
{
    std::optional<QColor> tileColor {};
    std::optional<QColor> selectedTileColor {};
    std::optional<QColor> selectedColor {};
    std::optional<QColor> iconColor {};
    std::optional<QColor> textColor {};

    bool operator==(const QVListTileTheme &) const = default;
};

struct QVInputDecorationTheme
{
    std::optional<QVTextStyle> labelStyle {};
    std::optional<QVTextStyle> floatingLabelStyle {};
    std::optional<QColor> fillColor {};

    bool operator==(const QVInputDecorationTheme &) const = default;
};

// Everything a control of the kit reads to paint itself: the colour scheme, the text styles,
// the themes of the single kinds of control and the kit's theme extensions. An immutable value
// once handed out (controls share it through std::shared_ptr<const QVThemeData>).
struct QVThemeData
{
    QVColorScheme colorScheme {};

    QColor primaryColor {};
    QColor primaryColorDark {};
    QColor primaryColorLight {};
    QColor highlightColor {};
    QColor disabledColor {};
    QColor scaffoldBackgroundColor {};
    QColor canvasColor {};
    QColor cardColor {};
    QColor dividerColor {};
    QColor hoverColor {};
    QColor focusColor {};
    QColor splashColor {};
    QColor hintColor {};
    QColor shadowColor {};
    QColor unselectedWidgetColor {};

    QVTextTheme textTheme {};
    QVTextTheme primaryTextTheme {};

    QVInputDecorationTheme inputDecorationTheme {};
    QVAppBarTheme appBarTheme {};
    QVDrawerTheme drawerTheme {};
    QVDividerTheme dividerTheme {};
    QVDialogTheme dialogTheme {};
    std::optional<QVButtonStyle> elevatedButtonTheme {};
    std::optional<QVButtonStyle> filledButtonTheme {};
    std::optional<QVButtonStyle> textButtonTheme {};
    std::optional<QVButtonStyle> outlinedButtonTheme {};
    QVIconTheme iconTheme {};
    QVSnackBarTheme snackBarTheme {};
    QVDatePickerTheme datePickerTheme {};
    QVFloatingActionButtonTheme floatingActionButtonTheme {};
    QVTabBarTheme tabBarTheme {};
    QVTooltipTheme tooltipTheme {};
    QVPopupMenuTheme popupMenuTheme {};
    QVListTileTheme listTileTheme {};

    QVThemeExtensions extensions {};

    // The kit's standard theme data for a brightness: the standard colour scheme, its text
    // styles (body 16/14/12, titles 22/16/14, in the scheme's on-surface colour) and no
    // per-control themes or extensions.
    static QVThemeData standard(QVBrightness brightness);

    QVBrightness brightness() const { return colorScheme.brightness; }

    // The extension of class T, or nullptr when the theme holds none; a reader treats a missing
    // extension as one whose fields are all unset.
    template <class T> std::shared_ptr<const T> extension() const { return extensions.get<T>(); }

    // The app bar's foreground: the app-bar theme's, else the scheme's on-surface colour.
    QColor appBarForegroundColor() const;

    // The app bar's background: the app-bar theme's, else the scheme's surface colour.
    QColor appBarBackgroundColor() const;

    // The divider colour: the divider theme's, else the theme's dividerColor.
    QColor effectiveDividerColor() const;

    // The theme between `a` (t = 0) and `b` (t = 1), as a change of theme is animated: every
    // colour, text style, size and extension blends; what cannot blend (brightness, shapes,
    // cursors, button styles) is a's below t = 0.5 and b's from there on.
    static QVThemeData lerp(const QVThemeData &a, const QVThemeData &b, double t);

    bool operator==(const QVThemeData &) const = default;
};

} // namespace qv
