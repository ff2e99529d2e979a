// The language picker in the gallery: as a user sees it in the app bar, for the page's
// language, and greyed while a job runs.

#include <kit_gallery/qv_gallery.h>
#include <pkg_locale/qv_intl.h>
#include <pkg_locale/qv_locale_model.h>
#include <pkg_locale/qv_locale_picker.h>
#include <pkg_state_management/qv_provider.h>
#include <pkg_themes/qv_theme_scope.h>
#include <tp_countries/country_dropdown.h>

#include <QGridLayout>
#include <QLabel>

namespace {

using namespace qv;

QWidget *pickerPage(QWidget *parent, const gallery::Context &context)
{
    QVIntl::setDefaultLocale(context.isDutch() ? QStringLiteral("nl_NL") : QStringLiteral("en_US"));
    auto *provider = new QVProvider<QVLocaleModel>(
        { .create = [](QWidget *) { return std::make_shared<QVLocaleModel>(); } }, parent);
    // As in the app bar, whose actions take its foreground as their icon colour.
    auto *appBar = new QVThemeScope(
        [](const QVThemeData &above) {
            QVThemeData theme = above;
            theme.iconTheme.color = above.appBarForegroundColor();
            return theme;
        },
        provider);
    provider->setChild(appBar);
    auto *page = new QWidget(appBar);
    appBar->setChild(page);
    page->setAutoFillBackground(true);
    QPalette bar = page->palette();
    bar.setColor(QPalette::Window, appBar->theme()->appBarBackgroundColor());
    bar.setColor(QPalette::WindowText, appBar->theme()->appBarForegroundColor());
    page->setPalette(bar);
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(16, 12, 16, 12);
    grid->setHorizontalSpacing(24);
    grid->addWidget(new QLabel(QStringLiteral("enabled"), page), 0, 0);
    grid->addWidget(
        new QVLocalePicker(false, QStringLiteral("userlocale"), page), 0, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("while a job runs"), page), 1, 0);
    grid->addWidget(
        new QVLocalePicker(true, QStringLiteral("userlocale"), page), 1, 1, Qt::AlignLeft);
    // The list as it opens: on the page's own surface, away from the app bar.
    auto *opened = new QVLocalePicker(false, QStringLiteral("userlocale"), page);
    opened->hide();
    if (auto *dropdown = opened->findChild<CountryDropdown *>()) {
        grid->addWidget(new QLabel(QStringLiteral("opened"), page), 2, 0, Qt::AlignTop);
        grid->addWidget(dropdown->listView(page), 2, 1, Qt::AlignLeft);
    }
    return provider;
}

void registerLocalePages()
{
    gallery::addPage({ QStringLiteral("locale-picker"), {}, pickerPage });
}

} // namespace

QV_GALLERY_PAGES(registerLocalePages);
