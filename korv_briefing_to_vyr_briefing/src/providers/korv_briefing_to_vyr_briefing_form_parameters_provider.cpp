/*
 * Supplies fresh parameter providers for the form and decides its validity, which hangs solely on
 * whether a file is set.
 */
#include <korv_briefing_to_vyr_briefing/korv_briefing_to_vyr_briefing_form_parameters_provider.h>
#include <pkg_simple_runner/my_form_is_valid_provider.h>
#include <pkg_state_management/qv_provider.h>

namespace qv {

std::unique_ptr<FormParametersProvider>
KorvBriefingToVyrBriefingFormParametersProvider::create() const
{
    return std::make_unique<KorvBriefingToVyrBriefingFormParametersProvider>();
}

bool KorvBriefingToVyrBriefingFormParametersProvider::doValidate(QWidget *context)
{
    const bool valid = file().has_value();
    // Published on failure too, so a missing file replaces an earlier true.
    QVProvider<MyFormIsValidProvider>::of(context)->setValid(valid);
    return valid;
}

} // namespace qv
