#include <korv_briefing_to_vyr_briefing/korv_briefing_to_vyr_briefing_app.h>
#include <pkg_core/qv_microtask_application.h>

#include <QApplication>

int main(int argc, char **argv)
{
    qv::QVMicrotaskApplication<QApplication> application(argc, argv);
    qv::startKorvBriefingToVyrBriefing();
    return qv::runShell(application);
}
