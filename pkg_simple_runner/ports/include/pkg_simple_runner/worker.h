#pragma once

#include <pkg_simple_runner/worker_parameters.h>

#include <functional>
#include <memory>

class QWidget;

namespace qv {

class FormParametersProvider;

// The application's two callbacks for a run (see WorkerParameters for an example).
struct Worker
{
    // Runs on the background worker with a copy of the run's parameters. Returns when the job
    // is done; throws when it fails (the failure is copied back to the window as a value).
    // A plain function, so that it is bound to no object of the window side.
    using WorkerCallback = void (*)(const WorkerParameters &parameters);

    // Runs on the window side at the start of each run, after the form validated: gets the run
    // panel's context (for provider look-ups; may be null where no view exists), the form that
    // holds the task's parameters and the base parameters of the run, and returns the
    // parameters to hand to the job, as a rule the application's subclass carrying the base's
    // send port and texts. A throw fails the run before anything is sent.
    using ParametersCallback = std::function<std::unique_ptr<WorkerParameters>(
        QWidget *context, FormParametersProvider &form, const WorkerParameters &base)>;

    WorkerCallback workerCallback = nullptr;
    ParametersCallback parametersCallback;
};

} // namespace qv
