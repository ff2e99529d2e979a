/*
 * Shows one file selector for an xlsx briefing and passes the choice to the form's provider. The
 * widget holds no form state itself: the busy flag comes from BusyProvider, while the selector's
 * key and current file come from FormProvider. A chosen path travels back through the selector's
 * callback to _ON_FileSelected, which stores and validates it.
 */
#include <korv_briefing_to_vyr_briefing/korv_briefing_to_vyr_briefing_form.h>
#include <korv_briefing_to_vyr_briefing/korv_briefing_to_vyr_briefing_form_parameters_provider.h>
#include <korv_briefing_to_vyr_briefing/korv_briefing_to_vyr_briefing_text.h>
#include <pkg_locale/qv_locale_model.h>
#include <pkg_simple_runner/busy_provider.h>
#include <pkg_state_management/qv_consumer_2.h>
#include <pkg_state_management/qv_provider.h>
#include <pkg_state_management/qv_selector.h>
#include <pkg_widgets/qv_single_file_selector.h>

#include <QPointer>
#include <QVBoxLayout>

namespace qv {

using FormProvider = KorvBriefingToVyrBriefingFormParametersProvider;

// The busy flag is captured by value, so each inner consumer keeps the value it was built with; a
// change reaches the selector only through a newly built consumer.
KorvBriefingToVyrBriefingForm::KorvBriefingToVyrBriefingForm(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QVSelector<BusyProvider, bool>(
        [](const std::shared_ptr<BusyProvider> &busy) { return busy->isBusy(); },
        [](QWidget *, const std::shared_ptr<BusyProvider> &, const bool &isBusy, QWidget *) {
            // The language is watched too: the hint follows a change of language.
            return new QVConsumer2<FormProvider, QVLocaleModel>(
                [isBusy](QWidget *context, const std::shared_ptr<FormProvider> &form,
                    const std::shared_ptr<QVLocaleModel> &, QWidget *) -> QWidget * {
                    // Looked up inside the builder, so that each build fetches the hint anew.
                    const auto text = KorvBriefingToVyrBriefingText::of(context);
                    // The consumer owns what it builds; the callback reaches the form through the
                    // consumer, which outlives every selector it makes.
                    QPointer<QWidget> consumer(context);
                    auto *selector = new QVSingleFileSelector({ .key = form->id(),
                        .disabled = isBusy,
                        .label = QString::fromLatin1(kLabel),
                        .title = text->selectBriefingHint(),
                        .preferenceKey = QString::fromLatin1(QVSingleFileSelector::kLastFolderKey),
                        .extensions = { QStringLiteral("xlsx") },
                        .onSelected =
                            [consumer](const QString &file) {
                                // QPointer turns null when the consumer is destroyed, so a
                                // selection arriving after that is dropped.
                                if (consumer) {
                                    _ON_FileSelected(consumer, file);
                                }
                            },
                        .file = form->file() });
                    // The application test finds the selector by this name; renaming it here alone
                    // makes its choose() step fail.
                    selector->setObjectName(QStringLiteral("briefingSelector"));
                    return selector;
                });
        }));
}

// The context must lie where a FormProvider can be looked up. The file is stored before validation
// because doValidate is not given the path.
void KorvBriefingToVyrBriefingForm::_ON_FileSelected(QWidget *context, const QString &file)
{
    const auto form = QVProvider<FormProvider>::of(context);
    form->setFile(file);
    form->doValidate(context);
}

} // namespace qv
