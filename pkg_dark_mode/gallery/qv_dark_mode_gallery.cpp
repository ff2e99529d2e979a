// The dark-mode switch in the kit's gallery: the dark-mode icon on a light page, the light-mode
// icon on a dark one.

#include <kit_gallery/qv_gallery.h>
#include <pkg_dark_mode/qv_dark_mode_toggle_button.h>

#include <QHBoxLayout>

namespace {

using namespace qv;

QWidget *togglePage(QWidget *parent, const gallery::Context &)
{
    auto *page = new QWidget(parent);
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(12, 12, 12, 12);
    row->addWidget(new QVDarkModeToggleButton(page));
    row->addWidget(new QVDarkModeToggleButton(page, 48, QVEdgeInsets::all(4)));
    return page;
}

void registerDarkModePages()
{
    gallery::addPage({ QStringLiteral("dark_mode-toggle_button"), {}, togglePage });
}

QV_GALLERY_PAGES(registerDarkModePages);

} // namespace
