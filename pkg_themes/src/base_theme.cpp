/*
 * Turns a brand's few colours and options into complete light and dark theme data. The constructor
 * only stores them; build() then puts the standard data of each brightness through from() and
 * keeps the two results as shared, constant objects. from() derives a small palette of working
 * colours, collects the extensions, and then overwrites a copy of the base part by part, so
 * whatever it does not name stays as the base has it. Text on a brand colour is black or white,
 * whichever contrasts more.
 */
#include <pkg_colors/qv_color_extension.h>
#include <pkg_themes/base_theme.h>
#include <pkg_themes/extensions/qv_button_theme_extension.h>
#include <pkg_themes/extensions/qv_dialog_theme_extension.h>
#include <pkg_themes/qv_readable_colors.h>
#include <pkg_themes/qv_theme_data_extension.h>

namespace qv {

namespace {

const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kNeutral(0xCF, 0xCF, 0xCF);
const QColor kDisabled(0xDC, 0xDC, 0xDC);
const QColor kTeal(0x00, 0x96, 0x88);
const QColor kTooltipBorder(0xCF, 0xD8, 0xDC);
const QColor kUnselectedTab(0x7F, 0x7F, 0x7F);

QColor contrast(const QColor &color)
{
    return ColorExtension::mostContrastingBlackOrWhite(color);
}

// Sets just two states; the others stay as a new QVStateColor has them. Pressed gets the higher
// alpha, 25 against 15, so a press shows more strongly.
QVStateColor overlay(const QColor &color)
{
    QVStateColor result;
    result.normal = ColorExtension::withAlpha(color, 15);
    result.pressed = ColorExtension::withAlpha(color, 25);
    return result;
}

QVTextStyle sized(QVTextStyle style, double size)
{
    style.fontSize = size;
    return style;
}

// Works on a copy, so everything but size and weight comes through from the given style.
QVTextStyle title(const QVTextStyle &from, double size)
{
    QVTextStyle style = from;
    style.fontSize = size;
    style.fontWeight = 500;
    return style;
}

} // namespace

// The accent comes first in the parameters, before the primary. No theme data is made here: from()
// is virtual, and a call from this constructor would not reach the override of a derived class
// such as ThemeTumbra.
BaseTheme::BaseTheme(
    QColor accent, QColor primary, QColor secondary, QColor tertiary, BaseThemeOptions options)
    : m_primary(std::move(primary))
    , m_secondary(std::move(secondary))
    , m_tertiary(std::move(tertiary))
    , m_accent(std::move(accent))
    , m_options(std::move(options))
{ }

// Must run once the BaseTheme part is constructed, at the earliest in the body of the derived
// class's constructor, so that an overridden from() is the one called.
void BaseTheme::build()
{
    m_light = std::make_shared<const QVThemeData>(from(QVThemeData::standard(QVBrightness::light)));
    m_dark = std::make_shared<const QVThemeData>(from(QVThemeData::standard(QVBrightness::dark)));
}

QVThemeData BaseTheme::from(const QVThemeData &base) const
{
    // `dark` decides the greys, the choice of extension list, the icon colour and the date
    // picker's colour for today; `light` decides the page colour, the dialog and date picker
    // backgrounds and how onAppBar is used.
    const bool dark = base.colorScheme.brightness == QVBrightness::dark;
    const bool light = QVThemeDataExtension::isLight(base);

    // In dark the brand shows in greys.
    auto working = [dark](const QColor &c) { return dark ? ColorExtension::monochrome(c) : c; };
    const QColor P = working(m_primary);
    const QColor S = working(m_secondary);
    const QColor T = working(m_tertiary);
    const QColor H = working(m_highlight);
    const QColor A = working(m_accent);
    // The page colour: white in light, and in dark the opposite of white, black.
    const QColor B = light ? kWhite : contrast(kWhite);

    // Starts empty: the base's extensions are not taken over. The brand's own go in first, so that
    // the checks below add button and dialog defaults only where the brand brought none.
    QVThemeExtensions extensions;
    for (const auto &e : m_options.extensions) {
        extensions.add(e);
    }
    for (const auto &e : (!dark ? m_options.extensionsLight : m_options.extensionsDark)) {
        extensions.add(e);
    }
    if (!extensions.contains<QVButtonThemeExtension>()) {
        extensions.add(std::make_shared<QVButtonThemeExtension>(QVButtonThemeExtensionValues {
            .minWidth = 50, .minHeight = 50, .extra = 10, .spacing = 5 }));
    }
    if (!extensions.contains<QVDialogThemeExtension>()) {
        // A light dialog is accented with the secondary colour, a dark one with the primary as a
        // grey.
        const QColor accent = light ? S : ColorExtension::monochrome(P);
        QVDialogThemeExtensionValues dialog;
        dialog.accentColor = accent;
        dialog.backgroundColor = B;
        dialog.neutralColor = light ? kNeutral : ColorExtension::darken(kNeutral, 200);
        dialog.onAccentColor = contrast(accent);
        dialog.onBackgroundColor = contrast(B);
        dialog.onNeutralColor = contrast(kNeutral);
        extensions.add(std::make_shared<QVDialogThemeExtension>(dialog));
    }

    QVThemeData d = base;
    d.primaryColor = P;
    d.primaryColorDark = ColorExtension::darken(P, 75);
    d.primaryColorLight = ColorExtension::lighten(P, 75);
    d.highlightColor = H;
    d.disabledColor = kDisabled;
    d.scaffoldBackgroundColor = B;
    d.canvasColor = B;
    d.cardColor = B;

    // A reference into d, so base.colorScheme keeps its values for the text buttons further down.
    // onSurface is not set here and stays the base's.
    QVColorScheme &cs = d.colorScheme;
    cs.primary = P;
    cs.onPrimary = contrast(P);
    cs.primaryContainer = B;
    cs.onPrimaryContainer = contrast(B);
    cs.inversePrimary = S;
    cs.secondary = S;
    cs.onSecondary = contrast(S);
    cs.secondaryContainer = B;
    cs.onSecondaryContainer = contrast(B);
    cs.tertiary = T;
    cs.onTertiary = contrast(T);
    cs.tertiaryContainer = kNeutral;
    cs.onTertiaryContainer = contrast(kNeutral);
    cs.surface = B;
    cs.surfaceTint = B;
    cs.surfaceContainer = B;

    // All three titles start from titleLarge, so they share its font and differ only in size: 18,
    // 14 and 12.
    const QVTextTheme &bt = base.textTheme;
    d.textTheme.bodyLarge = sized(bt.bodyLarge, 16);
    d.textTheme.bodyMedium = sized(bt.bodyMedium, 14);
    d.textTheme.bodySmall = sized(bt.bodySmall, 12);
    d.textTheme.titleLarge = title(bt.titleLarge, 18);
    d.textTheme.titleMedium = title(bt.titleLarge, 14);
    d.textTheme.titleSmall = title(bt.titleLarge, 12);
    const QVTextTheme &bp = base.primaryTextTheme;
    d.primaryTextTheme.bodyLarge = sized(bp.bodyLarge, 16);
    d.primaryTextTheme.bodyMedium = sized(bp.bodyMedium, 14);
    d.primaryTextTheme.bodySmall = sized(bp.bodySmall, 12);
    // The primary titles are made from the ordinary text theme's large title on purpose.
    d.primaryTextTheme.titleLarge = title(bt.titleLarge, 18);
    d.primaryTextTheme.titleMedium = title(bt.titleLarge, 14);
    d.primaryTextTheme.titleSmall = title(bt.titleLarge, 12);

    // Without onAppBar the bar's text is black or white, chosen against P. A given onAppBar is
    // used as it is in light; in dark it only serves, as a grey, to choose between black and
    // white.
    QColor F;
    if (!m_options.onAppBar) {
        F = contrast(P);
    } else if (light) {
        F = *m_options.onAppBar;
    } else {
        F = contrast(ColorExtension::monochrome(*m_options.onAppBar));
    }
    // The brand's own app-bar colour does not go through working(), so it is the same in light and
    // dark; only the fallback P turns grey.
    d.appBarTheme.backgroundColor = m_options.appBar.value_or(P);
    d.appBarTheme.foregroundColor = F;
    d.appBarTheme.iconColor = F;
    d.appBarTheme.actionsIconColor = F;
    d.appBarTheme.centerTitle = false;
    d.appBarTheme.toolbarHeight = 56;

    d.drawerTheme.backgroundColor = B;
    d.drawerTheme.shapeWithoutSides = true;
    d.dividerTheme.color = ColorExtension::darken(B, 200);
    // In dark the dialog takes P's grey, not the black of the page behind it; the date picker
    // below does the same.
    d.dialogTheme.backgroundColor = light ? B : P;
    d.dialogTheme.shape = QVRoundedShape { 10, std::nullopt };

    QVButtonStyle brand;
    brand.backgroundColor = QVStateColor::all(P);
    brand.foregroundColor = QVStateColor::all(contrast(P));
    brand.iconColor = QVStateColor::all(contrast(P));
    brand.overlayColor = overlay(B);
    brand.padding = QVEdgeInsets {};
    brand.enabledCursor = Qt::PointingHandCursor;
    if (!m_options.withDefaultButtonShapes) {
        // The border is fully transparent but 2 wide, the same width as the visible side of the
        // outlined button.
        brand.shape = QVRoundedShape { 5, QVBorderSide { QColor(0, 0, 0, 0), 2 } };
    }
    d.elevatedButtonTheme = brand;
    d.filledButtonTheme = brand;

    QVButtonStyle text;
    // Read from base, not from d, whose surface has by now been replaced with B.
    text.backgroundColor = QVStateColor::all(base.colorScheme.surface);
    text.foregroundColor = QVStateColor::all(base.colorScheme.onSurface);
    // Has to follow the all() line above, which assigns the whole state colour and would wipe out
    // a disabled colour set earlier.
    text.foregroundColor.disabled = kDisabled;
    text.iconColor = QVStateColor::all(base.colorScheme.onSurface);
    text.overlayColor = overlay(B);
    d.textButtonTheme = text;

    QVButtonStyle outlined;
    outlined.overlayColor = overlay(P);
    outlined.padding = QVEdgeInsets {};
    outlined.iconColor = QVStateColor::all(P);
    outlined.side = QVBorderSide { P, 2 };
    outlined.enabledCursor = Qt::PointingHandCursor;
    // The shape carries no border of its own, as `side` already draws the line in P. With default
    // shapes wanted, the shape is left unset.
    if (!m_options.withDefaultButtonShapes) {
        outlined.shape = QVRoundedShape { 5, std::nullopt };
    }
    d.outlinedButtonTheme = outlined;

    // The brand's grey is too dark to see on a black page: a dark theme's icons take the
    // nearest grey that stands out from it (3:1).
    d.iconTheme.color =
        dark ? ColorExtension::nearestWithContrast(P, B, QVReadableColors::kGraphic) : P;

    d.snackBarTheme.backgroundColor = P;
    QVTextStyle snack;
    snack.color = contrast(P);
    snack.fontSize = 12;
    d.snackBarTheme.contentTextStyle = snack;

    d.datePickerTheme.backgroundColor = light ? B : P;
    d.datePickerTheme.shape = QVRoundedShape { 10, std::nullopt };
    // In light the base's colour for today is kept.
    if (dark) {
        d.datePickerTheme.todayForegroundColor = QVStateColor::all(contrast(B));
    }

    d.floatingActionButtonTheme.backgroundColor = A;
    d.floatingActionButtonTheme.foregroundColor = contrast(A);
    d.floatingActionButtonTheme.mouseCursor = Qt::PointingHandCursor;

    d.tabBarTheme.indicatorColor = A;
    d.tabBarTheme.labelColor = contrast(B);
    d.tabBarTheme.unselectedLabelColor = kUnselectedTab;

    // 20 / 3 gives about 6.67 on each side.
    d.tooltipTheme.padding = QVEdgeInsets::all(20.0 / 3.0);
    QVBoxDecoration tip;
    tip.color = kTeal;
    tip.border = QVBorderSide { kTooltipBorder, 1 };
    // A radius is passed, but every corner of the tool tip stays square.
    tip.borderRadius = QVBorderRadius::all(0);
    d.tooltipTheme.decoration = tip;
    QVTextStyle tipText;
    tipText.color = contrast(kTeal);
    tipText.fontSize = 12;
    d.tooltipTheme.textStyle = tipText;

    d.popupMenuTheme.color = B;
    d.popupMenuTheme.surfaceTintColor = B;

    // Replaces the list copied from base, so an override of from() finds only the extensions
    // gathered above.
    d.extensions = extensions;
    return d;
}

} // namespace qv
