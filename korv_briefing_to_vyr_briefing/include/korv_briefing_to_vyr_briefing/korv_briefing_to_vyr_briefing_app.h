#pragma once

#include <korv_briefing_to_vyr_briefing/korv_briefing_to_vyr_briefing_form_parameters_provider.h>
#include <pkg_simple_runner/simple_runner.h>

#include <functional>
#include <memory>

namespace qv {

// What this application hands to the job-runner shell besides its form-parameters provider.
namespace korv_briefing_to_vyr_briefing {

// "KORV - briefing omzetten naar VYR briefing".
QString title();

// The package name and this build's texts; the version number is "0.0.15".
QVBuildVersion buildVersion();

// The maker's addresses for the feedback and crash mails.
FeedbackData feedbackData();

// The one required local tool: the office suite.
QList<LocalService> localServices();

// The fixed values: title, the form view (with the application's text delegate provided
// around it), the worker's two callbacks, the mail addresses, the build version and the SQL
// port (unused: the application needs no SQL socket program), with the required tools.
SimpleRunnerOptions options();

} // namespace korv_briefing_to_vyr_briefing

// The application's start: the text delegate, the required tools and a new form-parameters
// provider handed to simpleRunner with the fixed values. `adjust` may change the options first
// (tests point the mails at a local relay and skip the waiting page's delay). Returns the
// shown window: the application, or the failed-application screen when the office suite is
// missing.
ShellWindow *startKorvBriefingToVyrBriefing(std::function<void(SimpleRunnerOptions &)> adjust = {});

} // namespace qv
