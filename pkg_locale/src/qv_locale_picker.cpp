/*
 * Shows the current locale as a flag dropdown and carries a pick to the locale model and the
 * cookie store. A consumer builds the dropdown from the model's country, so a locale change comes
 * back as a rebuilt dropdown and the picker holds no selection itself. Colours are read from the
 * theme during each build. The disabled state is fixed at construction and applied twice, to the
 * pointer on the outer box and to the dropdown as a whole.
 */
#include <pkg_core/qv_exceptions.h>
#include <pkg_core/qv_logger.h>
#include <pkg_core/qv_microtask_application.h>
#include <pkg_core_ui/qv_application.h>
#include <pkg_core_ui/qv_navigator_key.h>
#include <pkg_locale/qv_locale_model.h>
#include <pkg_locale/qv_locale_picker.h>
#include <pkg_state_management/qv_consumer.h>
#include <pkg_state_management/qv_provider.h>
#include <pkg_themes/qv_readable_colors.h>
#include <pkg_themes/qv_theme_scope.h>
#include <pkg_widgets/qv_text.h>
#include <tp_countries/country_dropdown.h>
#include <tp_countries/utils.h>

#include <QHBoxLayout>

namespace qv {

namespace {

const QVLogger &pickerLogger()
{
    return QVLogger::get(QStringLiteral("QVLocalePicker"));
}

// The flag on a white box with one pixel of padding.
QWidget *flagBox(const Country &country)
{
    auto *box = new QWidget;
    // Its own role: the open list's rows would otherwise fill it with the list's background.
    box->setBackgroundRole(QPalette::Window);
    // Without this the white of the palette would not be painted.
    box->setAutoFillBackground(true);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, Qt::white);
    box->setPalette(palette);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(CountryUtils::getDefaultFlagImage(country));
    // With the padding of one pixel on each side, 30 by 20 remain for the flag.
    box->setFixedSize(32, 22);
    return box;
}

} // namespace

QVLocalePicker::QVLocalePicker(bool disabled, const QString &cookieKey, QWidget *parent)
    : QWidget(parent)
    , m_disabled(disabled)
    , m_cookieKey(cookieKey)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The box that ignores the pointer while a job runs.
    auto *holder = new QWidget(this);
    // This stops mouse events for the box and its children only; keyboard input is stopped by
    // disabling the dropdown in buildDropdown.
    holder->setAttribute(Qt::WA_TransparentForMouseEvents, m_disabled);
    auto *holderLayout = new QHBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(holder, 0, Qt::AlignCenter);
    // The consumer is a descendant of the picker and is destroyed with it, so its builder may hold
    // a plain pointer to the picker.
    auto *consumer = new QVConsumer<QVLocaleModel>(
        [this](QWidget *context, const std::shared_ptr<QVLocaleModel> &model, QWidget *) {
            return buildDropdown(context, model);
        },
        holder);
    holderLayout->addWidget(consumer);
}

QString QVLocalePicker::translateCountry(const Country &country)
{
    if (country.isoCode == QLatin1String("NL")) {
        return QStringLiteral("Nederlands");
    }
    if (country.isoCode == QLatin1String("US")) {
        return QStringLiteral("English");
    }
    // The dropdown's filter lets through just the two countries above, so a country added there
    // needs a name here as well.
    throw Exception(QStringLiteral("Unhandled ") + country.isoCode + QStringLiteral(" isoCode"));
}

QColor QVLocalePicker::disabledColor(const QVThemeData &theme)
{
    // Light grey could hardly be told from the white of an enabled entry: the entry's colour
    // faded towards the bar, as far as it can still be read.
    const QColor enabled = theme.iconTheme.color.value_or(theme.colorScheme.onSurface);
    return QVReadableColors::disabledEntry(enabled, theme.appBarBackgroundColor());
}

// Makes the row for both the open list and the closed dropdown. Only the selected one gets a
// colour of its own, to suit the app bar it stands on; a list row leaves the colour unset.
QWidget *QVLocalePicker::buildItem(const Country &country, bool selected) const
{
    const auto theme = QVThemeScope::of(this);
    const QColor iconColor = theme->iconTheme.color.value_or(theme->colorScheme.onSurface);
    const QColor disabled = disabledColor(*theme);
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(flagBox(country));
    QVText::Options options;
    if (selected) {
        options.style.color = m_disabled ? disabled : iconColor;
    }
    const QString name = translateCountry(country);
    layout->addWidget(new QVText(name, options));
    // Gives assistive technology the language name for the row as a whole, flag included.
    row->setAccessibleName(name);
    return row;
}

// Runs anew whenever the consumer rebuilds. The start selection is the model's country part, so
// "en_US" selects "US" and shows the American flag.
QWidget *QVLocalePicker::buildDropdown(
    QWidget *context, const std::shared_ptr<QVLocaleModel> &model)
{
    // The picker and the consumer's context share one chain of providers.
    Q_UNUSED(context);
    const auto theme = QVThemeScope::of(this);
    const QColor iconColor = theme->iconTheme.color.value_or(theme->colorScheme.onSurface);
    const QColor disabled = disabledColor(*theme);
    // A change of country replaces the dropdown and its state: the consumer builds it anew.
    auto *dropdown = new CountryDropdown({
        .countryFilter =
            [](const Country &country) {
                return country.isoCode == QLatin1String("NL")
                    || country.isoCode == QLatin1String("US");
            },
        .buildItem = [this](const Country &country) { return buildItem(country, false); },
        .initialIsoCode = model->country(),
        .onCountryPicked =
            [this, weakModel = std::weak_ptr<QVLocaleModel>(model)](const Country &country) {
                // The dropdown holds the model weakly, so it does not keep it alive, and a pick
                // after the model has gone does nothing.
                if (auto locked = weakModel.lock()) {
                    onValuePicked(this, locked, country);
                }
            },
        .expanded = false,
        .itemHeight = 48,
        .dense = false,
        .buildSelectedItem = [this](const Country &country) { return buildItem(country, true); },
        .disabledIconColor = disabled,
        .enabledIconColor = m_disabled ? disabled : iconColor,
        .iconSize = 24,
    });
    dropdown->setEnabled(!m_disabled);
    return dropdown;
}

// Applies the locale before storing it, so a failing store leaves the new language in use.
void QVLocalePicker::onValuePicked(
    QWidget *context, const std::shared_ptr<QVLocaleModel> &model, const Country &country)
{
    trace(pickerLogger(), country.isoCode);
    // Anything but NL counts as English, which holds because the filter offers no third country.
    const QString locale =
        country.isoCode == QLatin1String("NL") ? QStringLiteral("nl_NL") : QStringLiteral("en_US");
    if (auto provided = QVProvider<QVLocaleModel>::maybeOf(context)) {
        provided->setLocale(locale);
    }
    if (QWidget *navigator = navigatorKey().currentContext()) {
        if (auto app = QVProvider<IApplication>::maybeOf(navigator)) {
            try {
                // QVLocaleModel reads the fixed key "userlocale" at start-up, so the choice is
                // found again only if the picker was given that same key.
                app->setCookie(m_cookieKey, locale);
            } catch (...) {
                // Nobody waits for the store; a failure is still not swallowed.
                reportUncaughtException(std::current_exception());
            }
        }
    }
    // Covers the case in which no provider was found above. Otherwise the default already equals
    // this locale, and setLocale returns without notifying a second time.
    model->setLocale(locale);
}

} // namespace qv
