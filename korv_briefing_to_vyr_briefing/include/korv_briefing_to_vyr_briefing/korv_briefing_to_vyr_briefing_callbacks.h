#pragma once

#include <pkg_simple_runner/worker.h>

#include <memory>

class QWidget;

namespace qv {

class FormParametersProvider;

// The parameters callback, on the window side: a new KorvBriefingToVyrBriefingWorkerParameters
// with the base's send port and texts and the form's input file. Throws std::invalid_argument
// when the form is not a KorvBriefingToVyrBriefingFormParametersProvider or holds no file.
std::unique_ptr<WorkerParameters> korv_briefing_to_vyr_briefingWorkerParametersCallback(
    QWidget *context, FormParametersProvider &form, const WorkerParameters &base);

// The application's two callbacks for the shell: the worker callback
// (korv_briefing_to_vyr_briefingWorkerCallback) and the parameters callback.
Worker korvBriefingToVyrBriefingWorker();

} // namespace qv
