// The brand themes in the kit's gallery: each brand's colours in the page's brightness, and the
// theme of the application on Qt's stock widgets.

#include <kit_gallery/qv_gallery.h>
#include <pkg_colors/qv_color_extension.h>
#include <pkg_themes/qv_theme_model.h>
#include <pkg_themes/qv_theme_palette.h>
#include <pkg_themes/qv_theme_scope.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

using namespace qv;

// One brand: its name on its app-bar colours, then its colour roles as swatches.
class BrandRow : public QWidget
{
public:
    // `theme_` must not be null: paintEvent() dereferences it without a check.
    BrandRow(QVTheme brand, std::shared_ptr<const QVThemeData> theme_, QWidget *parent)
        : QWidget(parent)
        , m_theme(brand)
        , m_data(std::move(theme_))
    {
        // Six swatches follow the name, so the row is 230 + 86 * 6 = 746 wide. A seventh entry in
        // paintEvent() would be clipped unless this factor grows with it.
        setFixedSize(kNameWidth + kSwatch * 6, kRowHeight);
    }

protected:
    // Paints from left to right: the name block first, then the swatches, with `x` as the running
    // left edge. Everything is read from m_data at paint time, so nothing is cached between
    // paints.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QVThemeData &d = *m_data;
        const QRect name(0, 0, kNameWidth - 4, kRowHeight - 4);
        p.fillRect(name, d.appBarBackgroundColor());
        p.setPen(d.appBarForegroundColor());
        QFont f = font();
        f.setPixelSize(12);
        f.setBold(true);
        p.setFont(f);
        p.drawText(name.adjusted(8, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, toString(m_theme));
        int x = kNameWidth;
        f.setBold(false);
        f.setPixelSize(9);
        // The painter keeps its own copy of the font, so the changes to `f` reach the swatch texts
        // only through this second call.
        p.setFont(f);
        const std::pair<const char *, QColor> swatches[] = {
            { "primary", d.primaryColor },
            { "dark", d.primaryColorDark },
            { "light", d.primaryColorLight },
            { "highlight", d.highlightColor },
            { "page", d.scaffoldBackgroundColor },
            { "divider", d.effectiveDividerColor() },
        };
        for (const auto &[label, colour] : swatches) {
            // Each swatch is 82 by 40 in a step of 86 by 44, which leaves a gap of 4 to its right
            // and below. The first starts at 230, the last at 230 + 5 * 86 = 660.
            const QRect swatch(x, 0, kSwatch - 4, kRowHeight - 4);
            p.fillRect(swatch, colour);
            p.setPen(QPen(d.effectiveDividerColor(), 1));
            // A one-pixel outline falls one pixel outside the rectangle at the right and bottom;
            // shrinking it by one keeps the border on the filled area.
            p.drawRect(swatch.adjusted(0, 0, -1, -1));
            // These colours are shown without a text colour of their own, so black or white is
            // picked per swatch to keep the label readable.
            p.setPen(ColorExtension::mostContrastingBlackOrWhite(colour));
            p.drawText(
                swatch.adjusted(4, 2, -2, -2), Qt::AlignLeft | Qt::AlignTop, QLatin1String(label));
            // HexRgb leaves out alpha: a translucent colour is painted blended but labelled with
            // its red, green and blue alone.
            p.drawText(swatch.adjusted(4, 2, -2, -4), Qt::AlignLeft | Qt::AlignBottom,
                colour.name(QColor::HexRgb).toUpper());
            x += kSwatch;
        }
    }

private:
    static constexpr int kNameWidth = 230;
    static constexpr int kSwatch = 86;
    static constexpr int kRowHeight = 44;

    QVTheme m_theme;
    // Shared ownership keeps the theme data alive after the local model in brandsPage() is gone.
    std::shared_ptr<const QVThemeData> m_data;
};

// The scheme's roles with the text colour meant for them.
class SchemeRow : public QWidget
{
public:
    SchemeRow(std::shared_ptr<const QVThemeData> theme_, QWidget *parent)
        : QWidget(parent)
        , m_data(std::move(theme_))
    {
        // Eight roles at a step of 86 give 688; the 8 has to follow the number of entries in
        // paintEvent().
        setFixedSize(8 * 86, 44);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QVColorScheme &s = m_data->colorScheme;
        // Roles that the theme data leaves unset fall back to the scheme. Background and text fall
        // back separately, so a button theme with only a background gets onPrimary as its text.
        // For the snack bar, a text style that is present but has no colour ends at
        // onInverseSurface.
        const std::vector<std::tuple<const char *, QColor, QColor>> roles {
            { "primary", s.primary, s.onPrimary },
            { "secondary", s.secondary, s.onSecondary },
            { "tertiary", s.tertiary, s.onTertiary },
            { "tert. cont.", s.tertiaryContainer, s.onTertiaryContainer },
            { "surface", s.surface, s.onSurface },
            { "accent", m_data->floatingActionButtonTheme.backgroundColor.value_or(s.primary),
                m_data->floatingActionButtonTheme.foregroundColor.value_or(s.onPrimary) },
            { "app bar", m_data->appBarBackgroundColor(), m_data->appBarForegroundColor() },
            { "snack bar", m_data->snackBarTheme.backgroundColor.value_or(s.inverseSurface),
                m_data->snackBarTheme.contentTextStyle.value_or(QVTextStyle {})
                    .color.value_or(s.onInverseSurface) },
        };
        QFont f = font();
        f.setPixelSize(10);
        p.setFont(f);
        int x = 0;
        for (const auto &[label, colour, on] : roles) {
            const QRect swatch(x, 0, 82, 40);
            p.fillRect(swatch, colour);
            p.setPen(QPen(m_data->effectiveDividerColor(), 1));
            p.drawRect(swatch.adjusted(0, 0, -1, -1));
            // The text takes the role's own colour, not a computed contrast as in BrandRow, so a
            // poorly matched pair shows up as hard to read.
            p.setPen(on);
            p.drawText(
                swatch.adjusted(4, 2, -2, -2), Qt::AlignLeft | Qt::AlignTop, QLatin1String(label));
            p.drawText(swatch.adjusted(4, 2, -2, -4), Qt::AlignLeft | Qt::AlignBottom,
                colour.name(QColor::HexRgb).toUpper());
            x += 86;
        }
    }

private:
    std::shared_ptr<const QVThemeData> m_data;
};

// Puts two rows per brand under each other, BrandRow above SchemeRow, both fed from the same theme
// data. The page owns the rows and is itself owned by `parent`.
QWidget *brandsPage(QWidget *parent, const gallery::Context &context)
{
    auto *page = new QWidget(parent);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(4);
    // Lives only for this call; the rows hold their own shared pointers to the data they paint.
    QVThemeModel model;
    for (const auto &[theme, pair] : model.themes()) {
        const auto data = context.isDark() ? pair.dark : pair.light;
        column->addWidget(new BrandRow(theme, data, page));
        column->addWidget(new SchemeRow(data, page));
    }
    return page;
}

// Sets no colours or fonts on the widgets, so what they show comes from the application's theme.
// The states are set by hand, because a still page would otherwise show only the defaults.
QWidget *stockWidgetsPage(QWidget *parent, const gallery::Context &context)
{
    auto *page = new QWidget(parent);
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setSpacing(10);
    const bool nl = context.isDutch();
    grid->addWidget(new QLabel(nl ? QStringLiteral("Een label in de tekstkleur")
                                  : QStringLiteral("A label in the text colour"),
                        page),
        0, 0);
    auto *edit = new QLineEdit(page);
    edit->setPlaceholderText(nl ? QStringLiteral("Plaatshouder") : QStringLiteral("Placeholder"));
    grid->addWidget(edit, 0, 1);
    auto *check =
        new QCheckBox(nl ? QStringLiteral("Aangevinkt") : QStringLiteral("Checked"), page);
    check->setChecked(true);
    grid->addWidget(check, 1, 0);
    grid->addWidget(
        new QRadioButton(nl ? QStringLiteral("Keuze") : QStringLiteral("Choice"), page), 1, 1);
    auto *button = new QPushButton(nl ? QStringLiteral("Knop") : QStringLiteral("Button"), page);
    grid->addWidget(button, 2, 0);
    auto *disabled =
        new QPushButton(nl ? QStringLiteral("Uitgeschakeld") : QStringLiteral("Disabled"), page);
    // Shows the disabled colours next to the enabled button in the same grid row.
    disabled->setEnabled(false);
    grid->addWidget(disabled, 2, 1);
    auto *combo = new QComboBox(page);
    combo->addItems({ QStringLiteral("nl_NL"), QStringLiteral("en_US") });
    grid->addWidget(combo, 3, 0);
    auto *progress = new QProgressBar(page);
    // With the default range of 0 to 100 this fills 40 percent, so both the filled and the empty
    // part are visible.
    progress->setValue(40);
    grid->addWidget(progress, 3, 1);
    auto *list = new QListWidget(page);
    list->addItems({ QStringLiteral("briefing_week_51.xlsx"),
        QStringLiteral("briefing_week_52.xlsx"), QStringLiteral("variabel_week_1.xlsx") });
    // Rows count from 0, so this selects the second entry, with an unselected one above and below
    // it.
    list->setCurrentRow(1);
    list->setFixedHeight(80);
    // Spans one row and both columns.
    grid->addWidget(list, 4, 0, 1, 2);
    page->setFixedWidth(460);
    return page;
}

// Hands over the page functions without calling them, so no widget is made here.
void registerThemePages()
{
    gallery::addPage({ QStringLiteral("themes-brands"), {}, brandsPage });
    gallery::addPage({ QStringLiteral("themes-stock_widgets"), {}, stockWidgetsPage });
}

// The function is local to this file and called nowhere else in it; its two pages reach the
// gallery through this line.
QV_GALLERY_PAGES(registerThemePages);

} // namespace
