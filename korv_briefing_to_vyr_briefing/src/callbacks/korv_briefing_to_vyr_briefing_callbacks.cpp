/*
 * Connects the briefing form to the background job. On the window side the form is turned into
 * worker parameters; the worker callback later runs the job with those.
 */
#include <korv_briefing_to_vyr_briefing/korv_briefing_to_vyr_briefing_callbacks.h>
#include <korv_briefing_to_vyr_briefing/korv_briefing_to_vyr_briefing_form_parameters_provider.h>
#include <korv_briefing_to_vyr_briefing/korv_briefing_to_vyr_briefing_worker.h>
#include <pkg_simple_runner/form_parameters_provider.h>

#include <stdexcept>

namespace qv {

std::unique_ptr<WorkerParameters> korv_briefing_to_vyr_briefingWorkerParametersCallback(
    QWidget * /*context*/, FormParametersProvider &form, const WorkerParameters &base)
{
    // The pointer form of the cast yields null on a mismatch, so a wrong form ends in the message
    // below.
    const auto *briefingForm =
        dynamic_cast<const KorvBriefingToVyrBriefingFormParametersProvider *>(&form);
    if (briefingForm == nullptr) {
        throw std::invalid_argument(
            "The form handed to the briefing's parameters callback is not the briefing form.");
    }
    if (!briefingForm->file()) {
        throw std::invalid_argument("The briefing form holds no input file.");
    }
    // The path is copied, so a later change to the form does not reach this run.
    return std::make_unique<KorvBriefingToVyrBriefingWorkerParameters>(base, *briefingForm->file());
}

Worker korvBriefingToVyrBriefingWorker()
{
    return Worker { &korv_briefing_to_vyr_briefingWorkerCallback,
        &korv_briefing_to_vyr_briefingWorkerParametersCallback };
}

} // namespace qv
