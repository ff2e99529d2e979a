// The icons in the kit's gallery: every icon with its name, and one drawing at several sizes
// and colours.

#include <kit_gallery/qv_gallery.h>
#include <pkg_icons/qv_icon.h>
#include <pkg_themes/qv_theme_scope.h>

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

using namespace qv;

// Builds one tile, the icon above its name. The icon gets neither colour nor size, so it shows
// what the theme gives it.
QWidget *cell(QVIcons icon, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(2, 4, 2, 4);
    column->setSpacing(2);
    column->addWidget(new QVIcon(icon, std::nullopt, std::nullopt, box), 0, Qt::AlignHCenter);
    auto *name = new QLabel(iconName(icon), box);
    QFont small = name->font();
    small.setPixelSize(9);
    name->setFont(small);
    name->setAlignment(Qt::AlignHCenter);
    column->addWidget(name);
    // The fixed size keeps the grid even: a long name is cut at the tile's edge and does not widen
    // its column.
    box->setFixedSize(124, 52);
    return box;
}

QWidget *allIconsPage(QWidget *parent, const gallery::Context &)
{
    auto *page = new QWidget(parent);
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setSpacing(0);
    constexpr int columns = 12;
    int index = 0;
    for (QVIcons icon : allIcons()) {
        // Fills row by row: index 14 goes to row 14 / 12 = 1 and column 14 % 12 = 2.
        grid->addWidget(cell(icon, page), index / columns, index % columns);
        ++index;
    }
    return page;
}

// Lays out one row per icon, each with three sizes times four colours, so 6 rows of 12 columns.
QWidget *sizesPage(QWidget *parent, const gallery::Context &)
{
    auto *page = new QWidget(parent);
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(16);
    const auto theme = QVThemeScope::of(parent);
    // The leading nullopt shows the icon's own fallback, the theme's icon colour, next to three
    // explicit ones.
    const std::vector<std::optional<QColor>> colours { std::nullopt, theme->colorScheme.primary,
        theme->floatingActionButtonTheme.backgroundColor, theme->colorScheme.onSurface };
    const QVIcons icons[] { QVIcons::folder, QVIcons::gear, QVIcons::abc,
        QVIcons::anchorCenterBottom, QVIcons::yesDiap, QVIcons::keyEnter };
    int row = 0;
    for (QVIcons icon : icons) {
        int column = 0;
        for (double size : { 16.0, 24.0, 48.0 }) {
            for (const auto &colour : colours) {
                // The column runs on across both inner loops: size 24 with the second colour lands
                // in column 4 + 1 = 5.
                grid->addWidget(
                    new QVIcon(icon, colour, size, page), row, column++, Qt::AlignCenter);
            }
        }
        ++row;
    }
    return page;
}

void registerIconPages()
{
    gallery::addPage({ QStringLiteral("icons-all"), {}, allIconsPage });
    gallery::addPage({ QStringLiteral("icons-sizes_and_colours"), {}, sizesPage });
}

QV_GALLERY_PAGES(registerIconPages);

} // namespace
