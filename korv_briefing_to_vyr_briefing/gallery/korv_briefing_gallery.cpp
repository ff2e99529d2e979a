/*
 * Registers a gallery page that stacks three instances of the briefing form in one column, so that
 * its states can be compared at a glance. The page function builds one locale model from the
 * context's language and shares it among the three. Each instance otherwise gets its own
 * parameters, busy flag, validity provider, text delegate and cookie store, so setting one up
 * leaves the others as they were.
 */
#include <kit_gallery/qv_gallery.h>
#include <korv_briefing_to_vyr_briefing/korv_briefing_to_vyr_briefing_form.h>
#include <korv_briefing_to_vyr_briefing/korv_briefing_to_vyr_briefing_form_parameters_provider.h>
#include <korv_briefing_to_vyr_briefing/korv_briefing_to_vyr_briefing_text.h>
#include <pkg_core_ui/qv_application.h>
#include <pkg_locale/qv_locale_model.h>
#include <pkg_simple_runner/busy_provider.h>
#include <pkg_simple_runner/my_form_is_valid_provider.h>
#include <pkg_state_management/qv_multi_provider.h>
#include <pkg_state_management/qv_provider.h>

#include <QMap>
#include <QVBoxLayout>

namespace {

class MemoryApplication : public qv::IApplication
{
public:
    // A key that was never set gives a null QString, and the lookup adds no entry.
    QString getCookie(const QString &key) override { return m_cookies.value(key); }

    void setCookie(const QString &key, const QString &value) override { m_cookies[key] = value; }

private:
    QMap<QString, QString> m_cookies;
};

// Wraps an object that already exists: create returns the captured pointer, so the caller can fill
// the object before the link is made.
template <class T> qv::QVProviderLink value(std::shared_ptr<T> v)
{
    return qv::QVProvider<T>::link(
        { .child = nullptr, .create = [v](QWidget *) { return v; }, .onCreated = {} });
}

// The form as the runner page shows it: without a file, with a file, and while a job runs.
QWidget *forms(QWidget *parent, const qv::gallery::Context &context)
{
    auto locales = std::make_shared<qv::QVLocaleModel>();
    locales->setLocale(context.isDutch() ? QStringLiteral("nl_NL") : QStringLiteral("en_US"));
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(16, 8, 16, 16);
    const auto one = [&, locales](std::optional<QString> file, bool busy) {
        auto form = std::make_shared<qv::KorvBriefingToVyrBriefingFormParametersProvider>();
        // With std::nullopt the parameters keep their freshly constructed state.
        if (file) {
            QJsonObject json { { QStringLiteral("file"), *file } };
            form->fromJson(json);
        }
        auto busyFlag = std::make_shared<qv::BusyProvider>();
        busyFlag->setBusy(busy);
        // IApplication is spelled out because deduction would pick MemoryApplication as the
        // provider's type.
        column->addWidget(new qv::QVMultiProvider(
            { value<qv::IApplication>(std::make_shared<MemoryApplication>()), value(busyFlag),
                value(std::make_shared<qv::MyFormIsValidProvider>()), value(form),
                value(std::make_shared<qv::KorvBriefingToVyrBriefingTextDelegate>()),
                value(locales) },
            new qv::KorvBriefingToVyrBriefingForm, box));
    };
    const QString file = QStringLiteral("/home/anna/Documents/briefings/wk12 korv.xlsx");
    one(std::nullopt, false);
    one(file, false);
    one(file, true);
    return box;
}

void registerBriefingPages()
{
    qv::gallery::addPage({ QStringLiteral("korv-briefing_form"), QSize(640, 230), forms });
}

QV_GALLERY_PAGES(registerBriefingPages);

} // namespace
