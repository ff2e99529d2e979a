#include <korv_briefing_to_vyr_briefing/korv_briefing_to_vyr_briefing_app.h>
#include <pkg_core/qv_microtask_application.h>

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    qv::QVMicrotaskApplication<QApplication> application(argc, argv);
    try {
        qv::startKorvBriefingToVyrBriefing();
    } catch (const std::exception &failure) {
        // Start-up could not finish (a home folder without Documents or Downloads, say): the
        // user is told why, instead of a program that never shows and aborts.
        const QString text = QString::fromUtf8(failure.what());
        std::fprintf(stderr, "%s\n", qPrintable(text));
        QMessageBox::critical(nullptr, qv::korv_briefing_to_vyr_briefing::title(), text);
        return 1;
    }
    return qv::runShell(application);
}
