// The scaffold in the kit's gallery: an app bar with its title only, one with actions split by
// the divider, and a whole page.

#include <kit_gallery/qv_gallery.h>
#include <pkg_application_scaffold/qv_app_bar.h>
#include <pkg_application_scaffold/qv_app_bar_actions_divider.h>
#include <pkg_application_scaffold/qv_scaffold.h>
#include <pkg_dark_mode/qv_dark_mode_toggle_button.h>
#include <pkg_icons/qv_icon.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

using namespace qv;

// The same text in both languages, unlike the labels below that ask the context.
const QString kTitle = QStringLiteral("KORV - briefing omzetten naar VYR briefing");

// Builds a new row on each call, because a widget has one parent and the app bar takes ownership
// of its title.
QWidget *titleRow()
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(new QVIcon(QVIcons::application, QColor(Qt::white), 28, row));
    layout->addWidget(new QLabel(kTitle, row));
    return row;
}

QWidget *titleOnlyPage(QWidget *parent, const gallery::Context &)
{
    return new QVAppBar(titleRow(), {}, parent);
}

QWidget *actionsPage(QWidget *parent, const gallery::Context &context)
{
    // Created without a parent, like the dividers and buttons below: the bar takes the actions
    // over and wraps each in a theme scope.
    auto *language =
        new QLabel(context.isDutch() ? QStringLiteral("Nederlands") : QStringLiteral("English"));
    // The bar lays the actions out in list order, so the dividers stand between the language, the
    // icon and the toggle.
    return new QVAppBar(titleRow(),
        { language, new QVAppBarActionsDivider, new QVIcon(QVIcons::packageServer),
            new QVAppBarActionsDivider, new QVDarkModeToggleButton },
        parent);
}

QWidget *scaffoldPage(QWidget *parent, const gallery::Context &context)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 24);
    column->addWidget(new QLabel(context.isDutch() ? QStringLiteral("Inhoud van de pagina")
                                                   : QStringLiteral("The page's content"),
        body));
    // The scaffold gives the body all the height below the bar; the stretch takes what the label
    // leaves and keeps the label at the top.
    column->addStretch(1);
    // No parent yet: the scaffold's builder moves the bar into the page it makes.
    auto *bar = new QVAppBar(titleRow(), { new QVDarkModeToggleButton }, nullptr);
    return new QVScaffold(bar, body, parent);
}

void registerScaffoldPages()
{
    gallery::addPage(
        { QStringLiteral("scaffold-app_bar_title_only"), QSize(640, 56), titleOnlyPage });
    // The height of 56 is the bar's own default. The whole page below is 240 high, which leaves
    // 184 for the body.
    gallery::addPage({ QStringLiteral("scaffold-app_bar_actions"), QSize(800, 56), actionsPage });
    gallery::addPage({ QStringLiteral("scaffold-page"), QSize(640, 240), scaffoldPage });
}

QV_GALLERY_PAGES(registerScaffoldPages);

} // namespace
